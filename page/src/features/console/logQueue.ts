import { LOG_BUFFER_LIMIT } from './logEntry';
import type { LogEntry } from './logEntry';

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
 */
export class LogQueue {
  private lines: LogEntry[] = [];
  private cap = Number.POSITIVE_INFINITY;

  get size(): number {
    return this.lines.length;
  }

  /** Queues one line; `trims` is true for the server's output lines. */
  push(entry: LogEntry, trims: boolean): void {
    this.lines.push(entry);
    this.cap = trims ? Math.min(this.cap + 1, LOG_BUFFER_LIMIT + 1) : this.cap + 1;
    // Lines that can no longer be shown are dropped while waiting, so memory
    // stays bounded even when the display is not updated for a long time.
    if (this.lines.length > this.cap + LOG_BUFFER_LIMIT) this.lines = this.lines.slice(-this.cap);
  }

  clear(): void {
    this.lines = [];
    this.cap = Number.POSITIVE_INFINITY;
  }

  /** The list after every queued line; empties the queue. Returns `list` itself when nothing is queued. */
  applyTo(list: LogEntry[]): LogEntry[] {
    if (this.lines.length === 0) return list;
    const length = Math.min(list.length + this.lines.length, this.cap);
    const fromQueue = Math.min(length, this.lines.length);
    const fromList = length - fromQueue;
    const result = list.slice(list.length - fromList).concat(this.lines.slice(this.lines.length - fromQueue));
    this.clear();
    return result;
  }
}
