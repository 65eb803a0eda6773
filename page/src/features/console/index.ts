export { useServerControl } from './useServerControl';
export type { ServerControl } from './useServerControl';
export { ConsolePanel } from './ConsolePanel';
export type { ConsolePanelProps } from './ConsolePanel';
export { LOG_BUFFER_LIMIT } from './logEntry';
export type { LogEntry, LogEntryType } from './logEntry';
