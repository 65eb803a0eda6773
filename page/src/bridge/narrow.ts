import type { LogEvent, ScanWaitEvent, StatusEvent } from './types';

function member(payload: unknown, key: string): unknown {
  return typeof payload === 'object' && payload !== null ? (payload as Record<string, unknown>)[key] : undefined;
}

/** A log payload as the page sees it: anything but "stderr" counts as "stdout". */
export function narrowLog(payload: unknown): LogEvent {
  // The shape the host sends is passed on as it is: in a flood, one object less per line.
  const type = member(payload, 'type');
  if ((type === 'stdout' || type === 'stderr') && typeof member(payload, 'text') === 'string') return payload as LogEvent;
  return {
    type: member(payload, 'type') === 'stderr' ? 'stderr' : 'stdout',
    text: member(payload, 'text') as string,
  };
}

const isCount = (value: unknown): value is number => typeof value === 'number' && Number.isSafeInteger(value) && value >= 0;

/** A status payload as the page sees it: anything but "error" counts as "stopped". */
export function narrowStatus(payload: unknown): StatusEvent {
  const event: StatusEvent = { state: member(payload, 'state') === 'error' ? 'error' : 'stopped' };
  const exitCode = member(payload, 'exitCode');
  const error = member(payload, 'error');
  if (exitCode !== undefined && exitCode !== null) event.exitCode = exitCode as number;
  if (error !== undefined && error !== null) event.error = error as string;
  const pid = member(payload, 'pid');
  if (isCount(pid)) event.pid = pid;
  return event;
}

/** A scan-wait payload as the page sees it: anything but a count of at least one waits for none. */
export function narrowScanWait(payload: unknown): ScanWaitEvent {
  const waiting = member(payload, 'waiting');
  const sequence = member(payload, 'sequence');
  const event: ScanWaitEvent = { waiting: isCount(waiting) ? waiting : 0 };
  if (isCount(sequence)) event.sequence = sequence;
  return event;
}

// The answers of the desktop host's commands, checked against the records the
// calls promise. A missing answer (null) is passed on as it came, as the callers
// already meet it; an answer of another shape fails the call with a clear error
// instead of reaching the page as a record it is not.

type Check = (value: unknown) => boolean;

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);
const isString: Check = (value) => typeof value === 'string';
const isNumber: Check = (value) => typeof value === 'number';
const isBoolean: Check = (value) => typeof value === 'boolean';
const orNull =
  (check: Check): Check =>
  (value) =>
    value === null || check(value);
const optional =
  (check: Check): Check =>
  (value) =>
    value === undefined || check(value);
const arrayOf =
  (check: Check): Check =>
  (value) =>
    Array.isArray(value) && value.every(check);
const shaped =
  (fields: Record<string, Check>): Check =>
  (value) =>
    isRecord(value) && Object.entries(fields).every(([key, check]) => check(value[key]));

const isBinary = shaped({ name: isString, path: isString, type: isString, fromPath: optional(isBoolean) });
const isModel = shaped({ name: isString, path: isString, sizeGB: orNull(isNumber), folder: isString });
const figure = optional(orNull(isNumber));

const ANSWER_SHAPES = {
  scan_assets: shaped({
    binaries: arrayOf(isBinary),
    models: arrayOf(isModel),
    projectors: arrayOf(isModel),
    loras: arrayOf(isModel),
    notice: optional(isString),
  }),
  get_system_info: shaped({
    totalMemGB: orNull(isNumber),
    freeMemGB: orNull(isNumber),
    usedMemGB: orNull(isNumber),
    cpuModel: isString,
    cpuCores: isNumber,
    gpus: arrayOf(shaped({ name: isString, vramGB: figure, usedVramGB: figure, freeVramGB: figure, gpuUtilPercent: figure })),
  }),
  start_process: shaped({ success: isBoolean, pid: optional(orNull(isNumber)), error: optional(orNull(isString)) }),
  stop_process: shaped({ success: isBoolean, error: optional(orNull(isString)), message: optional(orNull(isString)) }),
  extract_help: shaped({ success: isBoolean, output: optional(isString), error: optional(isString) }),
} satisfies Record<string, Check>;

export type CheckedCommand = keyof typeof ANSWER_SHAPES;

const SHAPE_NAMES: Record<CheckedCommand, string> = {
  scan_assets: 'a scan result',
  get_system_info: 'a system information record',
  start_process: 'a start result',
  stop_process: 'a stop result',
  extract_help: 'a help result',
};

/** The answer of `command` as the record it promises; throws when it is of another shape. */
export function narrowAnswer<T>(command: CheckedCommand, answer: unknown): T {
  if (answer !== null && answer !== undefined && !ANSWER_SHAPES[command](answer)) {
    throw new Error(`The host's answer to ${command} is not ${SHAPE_NAMES[command]}.`);
  }
  return answer as T;
}
