// The fixed answers every bridge method gives when the page has no host at all
// (shown on its own, e.g. in a plain browser). Each call builds a fresh record.
import type { HelpResult, ScanResult, StartResult, StopResult, SystemInfo, Unsubscribe } from './types';

export const NO_BACKEND_ERROR = 'No backend available';

const doNothing: Unsubscribe = () => {};

export const noHost = {
  openFile: (): string | null => null,
  openDirectory: (): string | null => null,
  saveFile: (): string | null => null,
  openExternal: (): boolean => false,
  extractHelp: (): HelpResult => ({ success: false, error: NO_BACKEND_ERROR }),
  scanAssets: (): ScanResult => ({ binaries: [], models: [], projectors: [], loras: [] }),
  startProcess: (): StartResult => ({ success: false, error: NO_BACKEND_ERROR }),
  stopProcess: (): StopResult => ({ success: true }),
  isRunning: (): boolean => false,
  getSystemInfo: (): SystemInfo => ({
    totalMemGB: 0,
    freeMemGB: 0,
    usedMemGB: 0,
    cpuModel: 'Unknown',
    cpuCores: 1,
    gpus: [],
  }),
  onLog: (): Unsubscribe => doNothing,
  onStatus: (): Unsubscribe => doNothing,
  onScanWait: (): Unsubscribe => doNothing,
  // Without a host the page keeps the secret values itself while it is open.
  getSecret: (): string | null => null,
  setSecret: (): void => undefined,
  // Without a host the settings live in the page's local storage alone.
  keepSettings: (): void => undefined,
};
