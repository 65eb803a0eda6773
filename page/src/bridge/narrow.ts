import type { LogEvent, StatusEvent } from './types';

function member(payload: unknown, key: string): unknown {
  return typeof payload === 'object' && payload !== null ? (payload as Record<string, unknown>)[key] : undefined;
}

/** A log payload as the page sees it: anything but "stderr" counts as "stdout". */
export function narrowLog(payload: unknown): LogEvent {
  return {
    type: member(payload, 'type') === 'stderr' ? 'stderr' : 'stdout',
    text: member(payload, 'text') as string,
  };
}

/** A status payload as the page sees it: anything but "error" counts as "stopped". */
export function narrowStatus(payload: unknown): StatusEvent {
  const event: StatusEvent = { state: member(payload, 'state') === 'error' ? 'error' : 'stopped' };
  const exitCode = member(payload, 'exitCode');
  const error = member(payload, 'error');
  if (exitCode !== undefined && exitCode !== null) event.exitCode = exitCode as number;
  if (error !== undefined && error !== null) event.error = error as string;
  return event;
}
