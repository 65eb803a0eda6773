import { describe, expect, it } from 'vitest';
import { LOG_BUFFER_LIMIT } from './logEntry';
import type { LogEntry } from './logEntry';
import { LogQueue } from './logQueue';

/** A line as the list rules see it: every part but the id. */
type Line = Omit<LogEntry, 'id'>;

/** The list rules applied one line at a time, as written. */
function oneByOne(list: Line[], line: Line, trims: boolean): Line[] {
  return trims ? [...list.slice(-LOG_BUFFER_LIMIT), line] : [...list, line];
}

type Step = { trims: boolean; flush: boolean };

function run(steps: Step[]): { batched: LogEntry[]; expected: Line[] } {
  const queue = new LogQueue();
  let batched: LogEntry[] = [];
  let expected: Line[] = [];
  steps.forEach(({ trims, flush }, i) => {
    const line: Line = { type: trims ? 'stdout' : 'system', text: `line ${i}\n`, timestamp: `t${i % 7}` };
    expected = oneByOne(expected, line, trims);
    queue.push(line.type, line.text, trims, line.timestamp);
    if (flush) batched = queue.applyTo(batched);
  });
  batched = queue.applyTo(batched);
  return { batched, expected };
}

const withoutIds = (entries: LogEntry[]): Line[] => entries.map(({ type, text, timestamp }) => ({ type, text, timestamp }));

const output = (n: number, flush = false): Step[] => Array.from({ length: n }, () => ({ trims: true, flush }));
const page = (n: number, flush = false): Step[] => Array.from({ length: n }, () => ({ trims: false, flush }));

describe('log list limits', () => {
  it('after 2,500 output lines holds the newest 2,001, the last the newest', () => {
    const { batched } = run(output(2500));
    expect(batched).toHaveLength(2001);
    expect(batched[0].text).toBe('line 499\n');
    expect(batched[2000].text).toBe('line 2499\n');
  });

  it.each([
    ['page lines after a full list are not trimmed', [...output(2500), ...page(3)], 2004],
    ['the next output line trims again', [...output(2500), ...page(3), ...output(1)], 2001],
    ['page lines alone are never trimmed', page(2600), 2600],
    ['one page line then output', [...page(2600), ...output(1)], 2001],
    ['a short list is kept whole', [...output(10), ...page(2), ...output(5)], 17],
  ])('%s', (_label, steps, length) => {
    const { batched, expected } = run(steps as Step[]);
    expect(batched).toHaveLength(length as number);
    expect(withoutIds(batched)).toEqual(expected);
  });

  it('gives the same list as line-by-line rules whatever the batches and however long they wait', () => {
    let seed = 7;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
    for (let round = 0; round < 20; round += 1) {
      const steps: Step[] = [];
      const length = Math.floor(random() * 9000);
      for (let i = 0; i < length; i += 1) steps.push({ trims: random() > 0.01, flush: random() < 0.001 * round });
      const { batched, expected } = run(steps);
      expect(withoutIds(batched)).toEqual(expected);
      expect(new Set(batched.map((entry) => entry.id)).size).toBe(batched.length);
    }
  });

  it('keeps memory bounded while no update comes, and applies nothing twice', () => {
    const queue = new LogQueue();
    for (let i = 0; i < 100_000; i += 1) queue.push('stdout', `${i}\n`, true);
    expect(queue.size).toBeLessThanOrEqual(2 * (LOG_BUFFER_LIMIT + 1));
    const list = queue.applyTo([]);
    expect(list.map((e) => e.text)).toEqual(Array.from({ length: 2001 }, (_, i) => `${97_999 + i}\n`));
    expect(queue.applyTo(list)).toBe(list);
    // Entries already in the list stay the same objects: their rows and measured heights go with them.
    queue.push('stdout', 'next\n', true);
    const next = queue.applyTo(list);
    expect(next.slice(0, -1).every((entry, i) => entry === list[i + 1])).toBe(true);
    expect(next.at(-1)).toMatchObject({ type: 'stdout', text: 'next\n' });
  });
});
