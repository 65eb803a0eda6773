import { describe, expect, it } from 'vitest';
import { DEFAULT_FLAGS } from '../../catalogue';
import type { FlagDefinition } from '../../catalogue';
import { mergeImportedFlags } from './importFlags';
import { parseHelpText } from './parseHelpText';

const rec = (id: string, flag: string, extra: Partial<FlagDefinition> = {}): FlagDefinition => ({
  id,
  flag,
  name: id,
  category: 'custom',
  type: 'string',
  description: id,
  ...extra,
});

describe('mergeImportedFlags', () => {
  it('replaces a record with the same long flag at its place and appends new flags in order', () => {
    const current = [rec('a', '--a'), rec('port', '--port', { min: 1, max: 65535 }), rec('c', '--c')];
    const imported = [rec('z', '--z'), rec('port2', '--port', { type: 'number' }), rec('y', '--y')];
    const merged = mergeImportedFlags(current, imported);
    expect(merged.map((r) => r.id)).toEqual(['a', 'port2', 'c', 'z', 'y']);
    expect(merged[1]).toBe(imported[1]);
    expect(current.map((r) => r.id)).toEqual(['a', 'port', 'c']);
  });

  it('merges two current records sharing a flag into one at the first place, holding the later one', () => {
    const first = rec('custom_x', '--x', { name: 'first' });
    const second = rec('custom_x', '--x', { name: 'second' });
    const merged = mergeImportedFlags([first, rec('a', '--a'), second], [rec('new', '--new')]);
    expect(merged.map((r) => r.name)).toEqual(['second', 'a', 'new']);
  });

  it('replaces built-in records by parsed ones whole', () => {
    const parsed = parseHelpText('----- example-specific params -----\n--port PORT   port to listen (default: 8080)\n--path PATH   path to serve static files from');
    const merged = mergeImportedFlags(DEFAULT_FLAGS, parsed);
    expect(merged).toHaveLength(DEFAULT_FLAGS.length);
    const portAt = DEFAULT_FLAGS.findIndex((r) => r.flag === '--port');
    expect(merged[portAt]).toEqual({
      id: 'port',
      flag: '--port',
      name: 'Port',
      category: 'custom',
      type: 'number',
      description: 'port to listen (default: 8080)',
      detailedHelp: 'port to listen (default: 8080)',
      defaultValue: 0,
    });
    const pathAt = DEFAULT_FLAGS.findIndex((r) => r.id === 'webui_path');
    expect(merged[pathAt].id).toBe('path');
    expect(merged.some((r) => r.id === 'webui_path')).toBe(false);
  });
});
