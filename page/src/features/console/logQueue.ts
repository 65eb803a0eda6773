import { LOG_BUFFER_LIMIT, localTimeOfDay, makeLogEntry } from './logEntry';
import type { LogEntry, LogEntryType } from './logEntry';

/** Slots a waiting line takes in the queue: its type, its text and its time of arrival. */
const SLOTS = 3;

/**
 * Lines waiting to join the log list, applied together so that a flood of
 * output costs one copy of the list per display update instead of one per line.
 *
 * The list rules, one line at a time: an output line keeps the newest
 * LOG_BUFFER_LIMIT entries and is appended after them; a line the page makes
 * itself is appended without trimming. Either way the list stays the newest
 * part of everything appended, so any run of lines maps a list of length L to
 * the newest min(L + n, cap) entries of (list + lines), where n is the number
 * of lines and cap is worked out as they come (each line turns cap into
 * cap + 1, an output line further into at most LOG_BUFFER_LIMIT + 1).
 *
 * A waiting line is kept as its parts, and becomes an entry only when it joins
 * the list: in a flood most lines are pushed out by newer ones before the next
 * display update, and they never cost an entry of their own.
 */
export class LogQueue {
  private parts: string[] = [];
  private cap = Number.POSITIVE_INFINITY;

  get size(): number {
    return this.parts.length / SLOTS;
  }

  /** Queues one line that arrived at `timestamp`; `trims` is true for the server's output lines. */
  push(type: LogEntryType, text: string, trims: boolean, timestamp: string = localTimeOfDay()): void {
    this.parts.push(type, text, timestamp);
    this.cap = trims ? Math.min(this.cap + 1, LOG_BUFFER_LIMIT + 1) : this.cap + 1;
    // Lines that can no longer be shown are dropped while waiting, so memory
    // stays bounded even when the display is not updated for a long time.
    if (this.size > this.cap + LOG_BUFFER_LIMIT) this.parts = this.parts.slice(-this.cap * SLOTS);
  }

  clear(): void {
    this.parts = [];
    this.cap = Number.POSITIVE_INFINITY;
  }

  /** The list after every queued line; empties the queue. Returns `list` itself when nothing is queued. */
  applyTo(list: LogEntry[]): LogEntry[] {
    const queued = this.size;
    if (queued === 0) return list;
    const length = Math.min(list.length + queued, this.cap);
    const fromQueue = Math.min(length, queued);
    const result = list.slice(list.length - (length - fromQueue));
    const parts = this.parts;
    for (let at = (queued - fromQueue) * SLOTS; at < parts.length; at += SLOTS) {
      result.push(makeLogEntry(parts[at] as LogEntryType, parts[at + 1]!, parts[at + 2]));
    }
    this.clear();
    return result;
  }
}
