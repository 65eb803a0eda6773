// The kind of system the desktop shell runs on. The shell states it once, before the
// page's scripts run, as a frozen `orvaneHostInfo` object on the window; the page never
// guesses it from the user agent. Without that statement (no desktop host) the page
// keeps the Windows names and rules.

export type HostPlatform = 'windows' | 'posix';

interface HostInfo {
  platform?: unknown;
}

/** "posix" when the shell says it runs on Linux or another POSIX system, else "windows". */
export function hostPlatform(): HostPlatform {
  const info = (globalThis as { orvaneHostInfo?: HostInfo }).orvaneHostInfo;
  return typeof info === 'object' && info !== null && info.platform === 'posix' ? 'posix' : 'windows';
}
