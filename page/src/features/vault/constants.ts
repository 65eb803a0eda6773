import type { DialogFilter } from '../../bridge';

/** Memory the server needs beyond the model file, as a factor of its size. */
export const VRAM_OVERHEAD_FACTOR = 1.15;
/** Share of the video memory a model may fill and still count as a full fit. */
export const VRAM_FIT_RATIO = 0.9;

/** The file dialog's type list when choosing the server executable. */
export const EXECUTABLE_FILTERS: readonly DialogFilter[] = [{ name: 'Executables', extensions: ['exe', 'bat', 'cmd', '*'] }];

/** The file dialog's type list when opening a model. */
export const MODEL_FILTERS: readonly DialogFilter[] = [
  { name: 'GGUF Models', extensions: ['gguf', 'bin'] },
  { name: 'All Files', extensions: ['*'] },
];

/** What the rescan button says, on hover, while the host holds a scan back. */
export const SCAN_WAITING_TITLE = 'Help runs or other scans are using every worker of the host; this scan starts when one ends.';
