// The kind of system the desktop shell runs on. The shell states it once, before the
// page's scripts run, as a frozen `orvaneHostInfo` object on the window; the page never
// guesses it from the user agent. Without that statement (no desktop host) the page
// keeps the Windows names and rules.

export type HostPlatform = 'windows' | 'posix';

interface HostInfo {
  platform?: unknown;
  scanFolders?: unknown;
}

function hostInfo(): HostInfo | null {
  const info = (globalThis as { orvaneHostInfo?: HostInfo }).orvaneHostInfo;
  return typeof info === 'object' && info !== null ? info : null;
}

/** "posix" when the shell says it runs on Linux or another POSIX system, else "windows". */
export function hostPlatform(): HostPlatform {
  return hostInfo()?.platform === 'posix' ? 'posix' : 'windows';
}

/** The folders the host's scan searches, as the shell names them ("~/Downloads", "/opt/models"); null when it does not say. */
export function hostScanFolders(): readonly string[] | null {
  const folders = hostInfo()?.scanFolders;
  return Array.isArray(folders) && folders.every((f) => typeof f === 'string') ? (folders as string[]) : null;
}
