import { describe, expect, it } from 'vitest';
import type { LogEntry } from './logEntry';
import { estimatedHeight, OVERSCAN_PX, ROW_LINE_PX, ROW_PADDING_PX, rowsInView, rowTops } from './logLayout';

const entry = (text: string): LogEntry => ({ id: text, timestamp: '', type: 'stdout', text });
const line = ROW_LINE_PX + ROW_PADDING_PX;

describe('row heights', () => {
  it.each([
    ['one\n', 1],
    ['one', 1],
    ['', 1],
    ['one\ntwo\n', 2],
    ['one\n\nthree', 3],
    ['\n', 1],
  ])('%j is estimated as %i lines', (text, lines) => {
    expect(estimatedHeight(text)).toBe(lines * ROW_LINE_PX + ROW_PADDING_PX);
  });

  it('uses a measured height where there is one', () => {
    const rows = [entry('a\n'), entry('b\nc\n'), entry('d\n')];
    const measured = new WeakMap([[rows[1], 100]]);
    expect([...rowTops(rows, measured)]).toEqual([0, line, line + 100, 2 * line + 100]);
  });
});

describe('rows in view', () => {
  const rows = Array.from({ length: 2001 }, (_, i) => entry(`line ${i}\n`));
  const tops = rowTops(rows, new WeakMap());

  it.each([
    ['the top', 0, 0],
    ['the middle', 1000 * line, 1000],
    ['the end', 2001 * line - 600, 2001 - Math.ceil(600 / line)],
  ])('at %s draws the rows in view and the overscan only', (_at, top, firstInView) => {
    const [first, end] = rowsInView(tops, top, 600);
    expect(first).toBe(Math.max(0, Math.floor((top - OVERSCAN_PX) / line)));
    expect(end).toBe(Math.min(2001, Math.ceil((top + 600 + OVERSCAN_PX) / line)));
    expect(first).toBeLessThanOrEqual(firstInView);
    expect(end - first).toBeLessThan(100);
  });

  it('draws nothing of an empty list and at least one row past the end', () => {
    expect(rowsInView(rowTops([], new WeakMap()), 0, 600)).toEqual([0, 0]);
    expect(rowsInView(tops, 10 * 2001 * line, 600)).toEqual([2000, 2001]);
  });
});
