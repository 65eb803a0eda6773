import { hostPlatform, type HostPlatform } from '../bridge/hostPlatform';

/** How long a copy control shows its copied state. */
export const COPY_FEEDBACK_MS = 2000;

/** The names of the programs on each kind of host. */
export const PROGRAM_NAMES: Record<HostPlatform, { server: string; cli: string }> = {
  windows: { server: 'llama-server.exe', cli: 'llama-cli.exe' },
  posix: { server: 'llama-server', cli: 'llama-cli' },
};

/** The executable named when none is chosen, as the host names it (read once, at start). */
export const DEFAULT_BINARY_NAME = PROGRAM_NAMES[hostPlatform()].server;

/** The alert shown when the server is started with no executable chosen. */
export function selectBinaryMessage(platform: HostPlatform): string {
  const { server, cli } = PROGRAM_NAMES[platform];
  return `Please select a ${server} or ${cli} executable binary first.`;
}

/** Options whose values the host keeps in the system's secret store, never in local storage. */
export const SECRET_FLAG_IDS = ['api_key', 'hf_token'] as const;
export type SecretFlagId = (typeof SECRET_FLAG_IDS)[number];
/** After the store's reason, on a secret option whose typed value the store cannot keep. */
export const MSG_SECRET_NOT_KEPT = 'this value lasts only until Orvane is closed. It is never written anywhere in clear text.';
/** After the store's reason, on a secret option whose stored value could not be read. */
export const MSG_SECRET_NOT_READ = 'a value kept in the secret store could not be read.';

/** Long options whose following argument is a secret and is masked on screen. */
export const SECRET_LONG_FLAGS: readonly string[] = ['--api-key', '--hf-token'];

export const RESET_CONFIRM_TEXT = 'Reset all enabled flags to default?';

export const DEFAULT_THEME_ID = 'noir';
export const DEFAULT_SERVER_HOST = '127.0.0.1';
export const DEFAULT_SERVER_PORT = 8080;

export const STORAGE_KEYS = {
  theme: 'orvane_theme',
  binaryPath: 'orvane_binary_path',
  flagValues: 'orvane_flag_values',
  enabledFlags: 'orvane_enabled_flags',
  showCommandBar: 'orvane_show_command_bar',
  customFolders: 'orvane_custom_scan_folders',
  flagsMatrix: 'orvane_flags_matrix',
} as const;
