import type { LogEntry } from './logEntry';

/** Height of a console row of one line: 12 px text at 1.625 line height, 1 px padding above and below. */
export const ROW_LINE_PX = 19.5;
export const ROW_PADDING_PX = 2;
/**
 * Rows drawn beyond each edge of the view, in pixels, so that a short scroll (a few
 * turns of the wheel) shows no gap. Every row drawn costs its share of each display
 * update in a flood, so no more than that.
 */
export const OVERSCAN_PX = 240;

/** A row's height before it has been drawn: one line per line break it holds (a final one adds none). */
export function estimatedHeight(text: string): number {
  let lines = 1;
  const last = text.length - 1;
  for (let at = text.indexOf('\n'); at !== -1 && at < last; at = text.indexOf('\n', at + 1)) lines += 1;
  return lines * ROW_LINE_PX + ROW_PADDING_PX;
}

/**
 * The rows' tops, from 0, and the total height as the last element: measured
 * heights where a row has been drawn, estimates elsewhere.
 */
export function rowTops(entries: readonly LogEntry[], measured: WeakMap<LogEntry, number>): Float64Array {
  const tops = new Float64Array(entries.length + 1);
  let top = 0;
  for (let i = 0; i < entries.length; i += 1) {
    tops[i] = top;
    const entry = entries[i];
    if (entry !== undefined) top += measured.get(entry) ?? estimatedHeight(entry.text);
  }
  tops[entries.length] = top;
  return tops;
}

/** The top of row `i` (the total height for the row count); 0 outside the list. */
export function topAt(tops: Float64Array, i: number): number {
  return tops[i] ?? 0;
}

/** The first row whose bottom lies below `y` (the row at `y`); the row count when none does. */
function rowAt(tops: Float64Array, y: number): number {
  const count = tops.length - 1;
  let lo = 0;
  let hi = count;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (topAt(tops, mid + 1) <= y) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** The rows to draw, [first, end), for a view `height` high scrolled to `top`, with the overscan on both sides. */
export function rowsInView(tops: Float64Array, top: number, height: number, overscan = OVERSCAN_PX): [number, number] {
  const count = tops.length - 1;
  if (count === 0) return [0, 0];
  const first = Math.min(rowAt(tops, Math.max(0, top - overscan)), count - 1);
  const end = Math.min(count, rowAt(tops, top + height + overscan) + 1);
  return [first, Math.max(end, first + 1)];
}
