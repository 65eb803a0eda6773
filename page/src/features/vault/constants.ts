import type { DialogFilter } from '../../bridge';
import type { HostPlatform } from '../../bridge/hostPlatform';

/** Memory the server needs beyond the model file, as a factor of its size. */
export const VRAM_OVERHEAD_FACTOR = 1.15;
/** Share of the video memory a model may fill and still count as a full fit. */
export const VRAM_FIT_RATIO = 0.9;

/**
 * The file dialog's type list when choosing the server executable, by the host's
 * system: Windows names its program and script files; on Linux any file may be a
 * program (it is the execute bit, not the name, that makes one).
 */
export const EXECUTABLE_FILTERS: Readonly<Record<HostPlatform, readonly DialogFilter[]>> = {
  windows: [{ name: 'Executables', extensions: ['exe', 'bat', 'cmd', '*'] }],
  posix: [{ name: 'Executables', extensions: ['*'] }],
};

/**
 * When the window comes back to the front (the user was saving a download, say), the
 * disk is scanned again, unless a scan began less than this long ago.
 */
export const RESCAN_ON_RETURN_GAP_MS = 5000;

/** The file dialog's type list when opening a model. */
export const MODEL_FILTERS: readonly DialogFilter[] = [
  { name: 'GGUF Models', extensions: ['gguf', 'bin'] },
  { name: 'All Files', extensions: ['*'] },
];

/** What the rescan button says, on hover, while the host holds a scan back. */
export const SCAN_WAITING_TITLE = 'Help runs or other scans are using every worker of the host; this scan starts when one ends.';
