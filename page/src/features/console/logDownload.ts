import type { LogEntry } from './logEntry';

/** The log file: every entry as "[time] [TYPE] text", joined by "\n". */
export function logFileText(entries: readonly LogEntry[]): string {
  return entries.map((entry) => `[${entry.timestamp}] [${entry.type.toUpperCase()}] ${entry.text}`).join('\n');
}

const two = (n: number): string => String(n).padStart(2, '0');

/** "llama-server-log-YYYY-MM-DDTHH-MM-SS.txt" in UTC. */
export function logFileName(now: Date = new Date()): string {
  const date = `${String(now.getUTCFullYear()).padStart(4, '0')}-${two(now.getUTCMonth() + 1)}-${two(now.getUTCDate())}`;
  const time = `${two(now.getUTCHours())}-${two(now.getUTCMinutes())}-${two(now.getUTCSeconds())}`;
  return `llama-server-log-${date}T${time}.txt`;
}

const BLOB_LIFETIME_MS = 60_000;

/** Hands the whole, unfiltered log to the web view as a download. */
export function downloadLog(entries: readonly LogEntry[], now: Date = new Date()): void {
  const blob = new Blob([logFileText(entries)], { type: 'text/plain;charset=utf-8' });
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = logFileName(now);
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  // The host may ask where to save before it reads the address, so the data
  // stays reachable for a while before it is released.
  setTimeout(() => URL.revokeObjectURL(url), BLOB_LIFETIME_MS);
}
