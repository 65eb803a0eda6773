import { ConsolePanel } from './ConsolePanel';
import type { ConsolePanelProps } from './ConsolePanel';
import { useLogEntries } from './useServerControl';
import type { LogStore } from './useServerControl';

export interface ConsoleTabProps extends Omit<ConsolePanelProps, 'logs'> {
  /** The console lines; this view alone draws again as they arrive. */
  logStore: LogStore;
}

/** The console tab: the panel over the live log list. */
export function ConsoleTab({ logStore, ...panel }: ConsoleTabProps) {
  const logs = useLogEntries(logStore);
  return <ConsolePanel logs={logs} {...panel} />;
}
