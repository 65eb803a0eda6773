import { refusedArgument } from './refusedOption';

/** How a console row is coloured. */
export type RowTone = 'error' | 'warning' | 'ready' | 'plain';

/** The lines of llama-server that say it is ready, in its older and its newer wording. */
const READY_MARKS = [
  'HTTP server listening',
  'HTTP server is listening',
  'server is listening on',
  ': listening on http',
  'model loaded',
  'main: ready',
];

/** The page's own lines of a failure ("[ERROR] Process failed: ..."). */
const PAGE_ERROR_MARK = '[ERROR]';

/**
 * The level letter of today's llama.cpp log lines: "0.00.012.086 E srv  start: ...",
 * the elapsed time, a blank, the letter (I, W, E, ...) and a blank.
 */
const LEVELLED_LINE = /^\d+(?:\.\d+)+ ([A-Z]) /;

/**
 * The row's tone from its text; the first rule that matches wins: an error (the
 * level letter E, "error:" or "fatal:" in any case, the server's refusal of an
 * argument, the page's own "[ERROR]" lines), a warning (the letter W, "warning:" or
 * "warn:"), a ready line (in exact case), else plain.
 */
export function rowTone(text: string): RowTone {
  const lower = text.toLowerCase();
  const level = LEVELLED_LINE.exec(text)?.[1];
  if (
    level === 'E' ||
    lower.includes('error:') ||
    lower.includes('fatal:') ||
    text.startsWith(PAGE_ERROR_MARK) ||
    refusedArgument(text) !== null
  ) {
    return 'error';
  }
  if (level === 'W' || lower.includes('warning:') || lower.includes('warn:')) return 'warning';
  if (READY_MARKS.some((mark) => text.includes(mark))) return 'ready';
  return 'plain';
}
