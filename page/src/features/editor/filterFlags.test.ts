import { describe, expect, it } from 'vitest';
import { DEFAULT_FLAGS } from '../../catalogue';
import type { FlagDefinition } from '../../catalogue';
import { activeCount, cardKeys, categoryCounts, filterFlags, numberStep, readNumberField, shownValue, textFieldValue } from './filterFlags';

const ids = (flags: readonly FlagDefinition[]) => flags.map((f) => f.id);
const byId = (id: string) => DEFAULT_FLAGS.find((f) => f.id === id)!;

describe('filterFlags', () => {
  it.each([
    ['all', '', DEFAULT_FLAGS.length],
    ['all', '   ', DEFAULT_FLAGS.length],
    ['gpu', '', 10],
    ['custom', '', 0],
    ['gpu', 'ctx', 0],
  ])('category %j and search %j show %i options', (category, query, count) => {
    expect(filterFlags(DEFAULT_FLAGS, category, query)).toHaveLength(count);
  });

  it('matches the search as typed in name, flags and description, never in the long help', () => {
    expect(ids(filterFlags(DEFAULT_FLAGS, 'all', '-ngl'))).toEqual(['n_gpu_layers', 'n_gpu_layers_draft']);
    expect(ids(filterFlags(DEFAULT_FLAGS, 'all', 'SIZE (TOKENS'))).toEqual(['ctx_size']);
    // A paired switch is found by its opposite form too.
    expect(ids(filterFlags(DEFAULT_FLAGS, 'all', '--no-jinja'))).toEqual(['jinja']);
    const trailing = filterFlags(DEFAULT_FLAGS, 'all', 'ctx ');
    for (const f of trailing) expect(`${f.name} ${f.flag} ${f.short ?? ''} ${f.description}`.toLowerCase()).toContain('ctx ');
    expect(trailing.length).toBeLessThan(filterFlags(DEFAULT_FLAGS, 'all', 'ctx').length);
    const withHelp: FlagDefinition = { ...byId('alias'), description: 'plain', detailedHelp: 'secret-word' };
    expect(filterFlags([withHelp], 'all', 'secret-word')).toEqual([]);
  });

  it('keeps list order and filters by category before the search', () => {
    const shown = filterFlags(DEFAULT_FLAGS, 'context', 'size');
    expect(ids(shown)).toEqual(DEFAULT_FLAGS.filter((f) => shown.includes(f)).map((f) => f.id));
    expect(shown.every((f) => f.category === 'context')).toBe(true);
  });
});

describe('counts', () => {
  it('counts every id switched on, also ids no option carries', () => {
    expect(activeCount({ a: true, b: false, gone_custom: true })).toBe(2);
  });

  it('counts two records that share an id once each in their category', () => {
    const twin: FlagDefinition = { id: 'custom_x', flag: '--x', name: 'X', category: 'custom', type: 'string', description: '' };
    const counts = categoryCounts([twin, twin, byId('temp')], { custom_x: true, temp: false });
    expect(counts.get('custom')).toEqual({ enabled: 2, total: 2 });
    expect(counts.get('sampling')).toEqual({ enabled: 0, total: 1 });
  });
});

describe('shown values', () => {
  const port = byId('port');
  const alias = byId('alias');
  it.each([
    [port, undefined, 8080],
    [port, '', ''],
    [port, 0, 0],
    [alias, undefined, ''],
    [alias, false, false],
  ])('%#: an entry wins when it exists, then the default, then the empty text', (flag, value, shown) => {
    expect(shownValue(flag, value)).toBe(shown);
  });

  it.each([
    ['', ''],
    [0, ''],
    [false, ''],
    [true, 'true'],
    [12, '12'],
    ['C:\\m.gguf', 'C:\\m.gguf'],
  ])('text field shows %j as %j', (shown, text) => {
    expect(textFieldValue(shown)).toBe(text);
  });

  it.each([
    ['', ''],
    ['  ', ''],
    ['12', 12],
    ['-0.5', -0.5],
    ['1e', ''],
  ])('number field %j stores %j', (text, value) => {
    expect(readNumberField(text)).toBe(value);
  });

  it('steps by the record step, or 1 without one or with 0', () => {
    expect(numberStep(byId('ctx_size'))).toBe(512);
    expect(numberStep(port)).toBe(1);
    expect(numberStep({ ...port, step: 0 })).toBe(1);
  });

  it('gives cards of a repeated id distinct keys, the first keeping the id', () => {
    const twin = byId('alias');
    expect(new Set(cardKeys([twin, byId('port'), twin])).size).toBe(3);
    expect(cardKeys([twin, twin])[0]).toBe('alias');
  });
});
