import { describe, expect, it } from 'vitest';
import { DEFAULT_FLAGS } from '../../catalogue';
import type { FlagDefinition, FlagValue } from '../../catalogue';
import { buildCommandArgs } from '../../model/commandArgs';
import { mergeImportedFlags } from './importFlags';
import { parseHelpText } from './parseHelpText';
import cliHelp from './fixtures/b4748/help-llama-cli.txt?raw';
import serverHelp from './fixtures/b4748/help-llama-server.txt?raw';
import todayCliHelp from './fixtures/2026-08/help-llama-cli.txt?raw';
import todayServerHelp from './fixtures/2026-08/help-llama-server.txt?raw';

const rec = (id: string, flag: string, extra: Partial<FlagDefinition> = {}): FlagDefinition => ({
  id,
  flag,
  name: id,
  category: 'custom',
  type: 'string',
  description: id,
  ...extra,
});

const SAMPLE: Record<FlagDefinition['type'], (def: FlagDefinition) => FlagValue> = {
  number: () => 7,
  string: () => 'two words',
  file: () => '/models/a b.gguf',
  directory: () => '/srv/ui',
  enum: (def) => def.options![def.options!.length - 1],
  boolean: () => true,
  paired: () => false,
};

/** Every built-in switched on with a sample value of its own type. */
const everyBuiltInOn = () => {
  const values: Record<string, FlagValue> = {};
  const enabled: Record<string, boolean> = {};
  for (const def of DEFAULT_FLAGS) {
    values[def.id] = SAMPLE[def.type](def);
    enabled[def.id] = true;
  }
  return { values, enabled };
};

/** The arguments of one option alone. */
const argsOf = (flags: readonly FlagDefinition[], id: string, values: Record<string, FlagValue>) =>
  buildCommandArgs(
    flags.filter((def) => def.id === id),
    values,
    { [id]: true },
    '/opt/llama/llama-server',
  );

describe('mergeImportedFlags', () => {
  it('replaces an imported or custom record at its place under its old id and appends new flags in order', () => {
    const current = [rec('a', '--a'), rec('custom_port', '--port', { min: 1 }), rec('c', '--c')];
    const imported = [rec('z', '--z'), rec('port', '--port', { type: 'number', description: 'new' }), rec('y', '--y')];
    const merged = mergeImportedFlags(current, imported);
    expect(merged.map((r) => r.id)).toEqual(['a', 'custom_port', 'c', 'z', 'y']);
    expect(merged[1]).toEqual({ ...imported[1], id: 'custom_port' });
    expect(current.map((r) => r.id)).toEqual(['a', 'custom_port', 'c']);
  });

  it('merges two current records sharing a flag into one at the first place, holding the later one', () => {
    const first = rec('custom_x', '--x', { name: 'first' });
    const second = rec('custom_x', '--x', { name: 'second' });
    const merged = mergeImportedFlags([first, rec('a', '--a'), second], [rec('new', '--new')]);
    expect(merged.map((r) => r.name)).toEqual(['second', 'a', 'new']);
  });

  it('matches a record by any long form of its line and keeps no alias in the list', () => {
    const merged = mergeImportedFlags(
      [rec('verbose', '--verbose')],
      parseHelpText('-v,    --verbose, --log-verbose         Set verbosity'),
    );
    expect(merged).toHaveLength(1);
    expect(merged[0]).toMatchObject({ id: 'verbose', flag: '--verbose', type: 'boolean' });
    expect('aliases' in merged[0]).toBe(false);
  });

  it.each([
    // The older build: Flash Attention and the paired switches become bare switches
    // (their off forms, written for the sample false, are gone), and "tensor" is no
    // split mode there.
    [
      'b4748 llama-server',
      serverHelp,
      ['split_mode', 'flash_attn', 'no_kv_offload', 'no_mmap', 'cont_batching', 'no_webui', 'slots_endpoint', 'jinja'],
    ],
    ['b4748 llama-cli', cliHelp, ['split_mode', 'flash_attn', 'no_kv_offload', 'no_mmap', 'jinja']],
    ['2026-08 llama-server', todayServerHelp, []],
    ['2026-08 llama-cli', todayCliHelp, []],
  ])('importing the %s help keeps every built-in and its arguments, unless the help changes its kind', (_name, text, kindChanged) => {
    const parsed = parseHelpText(text);
    const merged = mergeImportedFlags(DEFAULT_FLAGS, parsed);
    const { values } = everyBuiltInOn();

    DEFAULT_FLAGS.forEach((builtIn, at) => {
      const now = merged[at];
      expect({ id: now.id, flag: now.flag, name: now.name, category: now.category, isServerOnly: now.isServerOnly }).toEqual({
        id: builtIn.id,
        flag: builtIn.flag,
        name: builtIn.name,
        category: builtIn.category,
        isServerOnly: builtIn.isServerOnly,
      });
    });
    const changed = DEFAULT_FLAGS.filter(
      (def) => JSON.stringify(argsOf(merged, def.id, values)) !== JSON.stringify(argsOf(DEFAULT_FLAGS, def.id, values)),
    );
    expect(changed.map((def) => def.id)).toEqual(kindChanged);

    // Nothing but new options is added, each id once.
    expect(new Set(merged.map((r) => r.id)).size).toBe(merged.length);
    expect(merged.slice(DEFAULT_FLAGS.length).every((r) => !DEFAULT_FLAGS.some((b) => b.flag === r.flag))).toBe(true);
  });

  it("turns Flash Attention into a bare switch and the older build's --cpu-strict into a value", () => {
    const merged = mergeImportedFlags(DEFAULT_FLAGS, parseHelpText(serverHelp));
    const flash = merged.find((r) => r.id === 'flash_attn')!;
    expect(flash).toMatchObject({ type: 'boolean', defaultValue: false, name: 'Flash Attention', category: 'gpu' });
    expect(flash.options).toBeUndefined();
    expect(argsOf(merged, 'flash_attn', { flash_attn: 'on' })).toEqual(['--flash-attn']);
    expect(argsOf(merged, 'flash_attn', { flash_attn: true })).toEqual(['--flash-attn']);
    expect(argsOf(merged, 'flash_attn', { flash_attn: 'off' })).toEqual([]);
    const strict = merged.find((r) => r.id === 'cpu_strict')!;
    expect(strict).toMatchObject({ type: 'enum', options: ['0', '1'], defaultValue: '0' });
    expect(argsOf(merged, 'cpu_strict', { cpu_strict: '1' })).toEqual(['--cpu-strict', '1']);
  });

  it('turns a paired line to the form a record already writes, so its stored value keeps its meaning', () => {
    // An option imported from a help that had only "--no-context-shift", stored true.
    const older = rec('no_context_shift', '--no-context-shift', { type: 'boolean', defaultValue: false });
    const [merged] = mergeImportedFlags([older], parseHelpText(todayServerHelp)).filter((r) => r.id === 'no_context_shift');
    expect(merged).toMatchObject({ flag: '--no-context-shift', offFlag: '--context-shift', type: 'paired', defaultValue: true });
    expect(argsOf([merged], 'no_context_shift', { no_context_shift: true })).toEqual(['--no-context-shift']);
    expect(argsOf([merged], 'no_context_shift', { no_context_shift: false })).toEqual(['--context-shift']);

    // The older build's help makes the paired built-ins bare switches; today's makes them paired again.
    const back = mergeImportedFlags(mergeImportedFlags(DEFAULT_FLAGS, parseHelpText(serverHelp)), parseHelpText(todayServerHelp));
    for (const id of ['no_mmap', 'jinja', 'no_kv_offload']) {
      expect(
        back.find((r) => r.id === id),
        id,
      ).toEqual(DEFAULT_FLAGS.find((r) => r.id === id));
    }
    expect(back.find((r) => r.id === 'flash_attn')).toMatchObject({ type: 'enum', options: ['on', 'off', 'auto'] });
  });

  it('keeps a built-in whose help line says no more (a number where the catalogue lists the choices)', () => {
    const merged = mergeImportedFlags(DEFAULT_FLAGS, parseHelpText(todayServerHelp));
    for (const id of ['mirostat', 'webui_path', 'slots_endpoint', 'jinja', 'no_mmap', 'model', 'port', 'host']) {
      expect(merged.find((r) => r.id === id)).toBe(DEFAULT_FLAGS.find((r) => r.id === id));
    }
  });
});
