import type { StatusEvent } from '../../bridge';
import { isolatedText } from '../../lib/bidi';
import { terminalText } from './terminalText';

/** Where a console line came from: the server's two streams, or the page itself. */
export type LogEntryType = 'stdout' | 'stderr' | 'system';

/** One console line. */
export interface LogEntry {
  /** Seven base-36 characters, unique among the lines of this page; the row's identity only. */
  id: string;
  /** Local time of day at arrival, in the web view's locale format. */
  timestamp: string;
  type: LogEntryType;
  /** The text as received (output lines keep their trailing "\n"), without terminal control, or as made by the page. */
  text: string;
}

/** How many of the newest entries an arriving output line keeps before it is appended. */
export const LOG_BUFFER_LIMIT = 2000;

const ID_LENGTH = 7;
const ID_ZEROS = '0'.repeat(ID_LENGTH);
let lastId = 0;

/**
 * The next line's id: a running count in base 36, seven digits. Random ids can
 * repeat over a long run, and two rows with one id would confuse the list; a count
 * cannot (seven digits last for 78 billion lines), and costs less in a flood.
 */
export function nextId(): string {
  lastId += 1;
  const digits = lastId.toString(36);
  return digits.length >= ID_LENGTH ? digits.slice(-ID_LENGTH) : ID_ZEROS.slice(digits.length) + digits;
}

// Formatting a time costs far more than a line does in a flood of output, so
// the text is made once per second of the clock.
let clockSecond = Number.NaN;
let clockText = '';

export function localTimeOfDay(now: number = Date.now()): string {
  const second = Math.floor(now / 1000);
  if (second !== clockSecond) {
    clockSecond = second;
    clockText = new Date(now).toLocaleTimeString();
  }
  return clockText;
}

/** An entry; output written for a terminal keeps the text it would leave there (see `terminalText`). */
export function makeLogEntry(type: LogEntryType, text: string, timestamp: string = localTimeOfDay()): LogEntry {
  return { id: nextId(), timestamp, type, text: terminalText(text) };
}

/** Shown in place of a number the host left out: the exit code of a stop, the id of a started process. */
export const UNKNOWN_NUMBER = 'unknown';
/** Shown in place of the error text when a failure event carries none. */
export const UNKNOWN_ERROR = 'unknown error';

/** The launch line; the path is isolated, so a name from the disk cannot reorder the rest of the line. */
export const LOG_LAUNCHED = (binaryPath: string, pid: number | null | undefined): string =>
  `[SYSTEM] Launched ${isolatedText(binaryPath)} (PID: ${pid ?? UNKNOWN_NUMBER})`;

export const LOG_STOPPED = (exitCode: number | undefined): string => `[SYSTEM] Process stopped (Exit code: ${exitCode ?? UNKNOWN_NUMBER})`;

export const LOG_FAILED = (error: string | undefined): string =>
  `[ERROR] Process failed: ${error === undefined || error === '' ? UNKNOWN_ERROR : error}`;

/** A server that ended by itself with an exit code other than 0. */
export const LOG_EXIT_FAILED = (exitCode: number): string => `[ERROR] Process failed (Exit code: ${exitCode})`;

/** How the server's last run ended: failed (a signal, or an exit code other than 0) or stopped, and with what. */
export interface ServerEnd {
  failed: boolean;
  /** "exit code 1", "terminated by signal 9 (Killed)". */
  detail: string;
}

export function serverEnd(event: StatusEvent): ServerEnd {
  if (event.state === 'error') return { failed: true, detail: event.error ? event.error : UNKNOWN_ERROR };
  const code = event.exitCode;
  return { failed: code !== undefined && code !== 0, detail: `exit code ${code ?? UNKNOWN_NUMBER}` };
}

/**
 * The console line a status event adds: a "system" line for a stop, a "stderr"
 * line for a failed end (a signal, or an exit code other than 0).
 */
export function statusLine(event: StatusEvent): { type: LogEntryType; text: string } {
  if (event.state === 'error') return { type: 'stderr', text: LOG_FAILED(event.error) };
  if (serverEnd(event).failed) return { type: 'stderr', text: LOG_EXIT_FAILED(event.exitCode!) };
  return { type: 'system', text: LOG_STOPPED(event.exitCode) };
}
