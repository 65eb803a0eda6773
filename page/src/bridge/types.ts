// Records that travel between the page and its host. Command records pass
// through the bridge unchanged in both directions.

/** One entry of a dialog's type list. */
export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenFileOptions {
  filters?: DialogFilter[];
}

export interface SaveRequest {
  /** File name suggested in the save dialog. */
  defaultPath: string;
  /** The whole content of the file. */
  content: string;
  filters: DialogFilter[];
}

export interface StartParams {
  binaryPath: string;
  args: string[];
  cwd?: string | null;
}

export interface StartResult {
  success: boolean;
  pid?: number | null;
  error?: string | null;
}

export interface StopResult {
  success: boolean;
  error?: string | null;
  message?: string | null;
}

export interface HelpResult {
  success: boolean;
  output?: string;
  error?: string;
}

export interface BinaryAsset {
  name: string;
  path: string;
  type: string;
  fromPath?: boolean;
}

export interface ModelAsset {
  name: string;
  path: string;
  sizeGB: number;
  folder: string;
}

export interface ScanResult {
  binaries: BinaryAsset[];
  models: ModelAsset[];
  projectors: ModelAsset[];
  loras: ModelAsset[];
  /** Set when the scan stopped before its end (a folder that did not answer): what it left out. */
  notice?: string;
}

/** How many scans wait for the host to start them (its workers busy with help runs or other scans). */
export interface ScanWaitEvent {
  waiting: number;
  /** The host's number of this change of the count: of two events, the newer has the greater. Absent when the host gives none. */
  sequence?: number;
}

export interface GpuInfo {
  name: string;
  vramGB?: number | null;
  usedVramGB?: number | null;
  freeVramGB?: number | null;
  gpuUtilPercent?: number | null;
}

export interface SystemInfo {
  totalMemGB: number;
  freeMemGB: number;
  usedMemGB: number;
  cpuModel: string;
  cpuCores: number;
  gpus: GpuInfo[];
}

/** The last system answer as it changes over time (null before the first). */
export interface SystemInfoSource {
  subscribe(listener: () => void): () => void;
  getSnapshot(): SystemInfo | null;
}

export interface LogEvent {
  type: 'stdout' | 'stderr';
  text: string;
}

export interface StatusEvent {
  state: 'stopped' | 'error';
  exitCode?: number;
  error?: string;
  /** The process id of the server that ended, as its start answered it; absent when the host names none. */
  pid?: number;
}

/** The two option values the host keeps in the system's secret store. */
export type SecretId = 'api_key' | 'hf_token';

export type Unsubscribe = () => void;

/** What the page can ask of its host. Every method is asynchronous. */
export interface HostApi {
  openFile(options?: OpenFileOptions): Promise<string | null>;
  openDirectory(): Promise<string | null>;
  saveFile(request: SaveRequest): Promise<string | null>;
  openExternal(url: string): Promise<boolean>;
  extractHelp(binaryPath: string): Promise<HelpResult>;
  scanAssets(customSearchDirs?: string[]): Promise<ScanResult>;
  startProcess(params: StartParams): Promise<StartResult>;
  stopProcess(): Promise<StopResult>;
  isRunning(): Promise<boolean>;
  getSystemInfo(): Promise<SystemInfo>;
  onLog(callback: (event: LogEvent) => void): Promise<Unsubscribe>;
  onStatus(callback: (event: StatusEvent) => void): Promise<Unsubscribe>;
  onScanWait(callback: (event: ScanWaitEvent) => void): Promise<Unsubscribe>;
  getSecret(id: SecretId): Promise<string | null>;
  setSecret(id: SecretId, value: string): Promise<void>;
  /** Hands changed settings (name to stored text) to the host, which writes them to disk at once. */
  keepSettings(entries: Readonly<Record<string, string>>): Promise<void>;
}

/**
 * Another host embedding the page may offer these methods on window.orvaneAPI.
 * Its methods may answer plainly or with a promise; any may be missing.
 */
export type HostObject = {
  [K in keyof HostApi]?: (...args: Parameters<HostApi[K]>) => unknown;
};
