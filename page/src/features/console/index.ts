export { useLogEntries, useServerControl } from './useServerControl';
export type { LogStore, ServerControl } from './useServerControl';
export { ConsolePanel } from './ConsolePanel';
export { ConsoleTab } from './ConsoleTab';
export type { ConsoleTabProps } from './ConsoleTab';
export type { ConsolePanelProps } from './ConsolePanel';
export { LOG_BUFFER_LIMIT } from './logEntry';
export type { LogEntry, LogEntryType, ServerEnd } from './logEntry';
