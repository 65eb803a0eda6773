// The built-in catalogue held against the real help of two llama.cpp builds: the
// options each build knows, the way each takes its value, and what the page writes.
import { describe, expect, it } from 'vitest';
import { DEFAULT_FLAGS, PRESETS } from '../../catalogue';
import type { FlagDefinition, FlagValue } from '../../catalogue';
import { buildCommandArgs } from '../../model/commandArgs';
import { mergeImportedFlags } from './importFlags';
import { parseHelpText } from './parseHelpText';
import type { ParsedFlag } from './parseHelpText';
import oldCliHelp from './fixtures/b4748/help-llama-cli.txt?raw';
import oldServerHelp from './fixtures/b4748/help-llama-server.txt?raw';
import cliHelp from './fixtures/2026-08/help-llama-cli.txt?raw';
import serverHelp from './fixtures/2026-08/help-llama-server.txt?raw';

const SERVER = '/opt/llama/llama-server';
const CLI = '/opt/llama/llama-cli';

/** What a build knows of its options: every long form to the record of its line. */
function knownForms(help: string): Map<string, ParsedFlag> {
  const forms = new Map<string, ParsedFlag>();
  for (const record of parseHelpText(help)) {
    for (const form of [...(record.aliases ?? [record.flag]), ...(record.offFlag ? [record.offFlag] : [])]) forms.set(form, record);
  }
  return forms;
}

const REMOVED = /the argument has been removed/;
const NUMBER = /^-?\d+(\.\d+)?$/;

/**
 * Reads an argument list as the build would: every option is one it knows and has
 * not removed, a switch stands alone, a value follows its option and is one of its
 * choices or a number where it takes one. Answers what it would refuse.
 */
function refusals(forms: Map<string, ParsedFlag>, args: readonly string[]): string[] {
  const refused: string[] = [];
  for (let i = 0; i < args.length; i++) {
    const arg = args[i];
    const record = forms.get(arg);
    if (!record || REMOVED.test(record.description)) {
      refused.push(`unknown ${arg}`);
      continue;
    }
    if (record.type === 'boolean' || record.type === 'paired') continue;
    const value = args[i + 1];
    i++;
    if (value === undefined || value.startsWith('--')) refused.push(`${arg} without a value`);
    else if (record.type === 'enum' && !record.options!.includes(value.toLowerCase())) refused.push(`${arg} ${value}: not a choice`);
    else if (record.type === 'number' && !NUMBER.test(value)) refused.push(`${arg} ${value}: not a number`);
  }
  return refused;
}

/** A value of the option's own kind for an option without a default. */
function sample(def: FlagDefinition): FlagValue | undefined {
  switch (def.type) {
    case 'number':
      return def.min ?? 1;
    case 'enum':
      return def.options![0];
    case 'boolean':
    case 'paired':
      return true;
    case 'string':
    case 'file':
    case 'directory':
      return 'sample';
    default:
      return undefined;
  }
}

/** The arguments of one built-in switched on with its default (or a sample value). */
function builtInArgs(def: FlagDefinition, flags: readonly FlagDefinition[] = DEFAULT_FLAGS, binary = SERVER, value?: FlagValue) {
  const chosen = value ?? def.defaultValue ?? sample(def);
  return buildCommandArgs(
    flags.filter((f) => f.id === def.id),
    chosen === undefined ? {} : { [def.id]: chosen },
    { [def.id]: true },
    binary,
  );
}

/** How an option is written: alone, in one of two forms, or with a value. */
const shape = (def: FlagDefinition) => (def.type === 'boolean' ? 'switch' : def.type === 'paired' ? 'paired' : 'value');

describe("the built-in options and today's llama-server", () => {
  const forms = knownForms(serverHelp);

  it.each(DEFAULT_FLAGS.map((def) => [def.id, def] as const))("%s is written as today's help reads it", (_id, def) => {
    const line = forms.get(def.flag);
    expect(line, `${def.flag} is not in the help`).toBeDefined();
    expect(line!.description).not.toMatch(REMOVED);
    expect(shape(def)).toBe(shape(line!));
    if (def.type === 'paired') expect([line!.flag, line!.offFlag].sort()).toEqual([def.flag, def.offFlag].sort());
    if (def.type === 'enum' && line!.type === 'enum') expect(line!.options).toEqual(expect.arrayContaining([...def.options!]));
    if (line!.type === 'number') expect(['number', 'enum']).toContain(def.type);
    if (line!.type === 'enum' && def.type !== 'enum') expect(def.type).toBe('number');
    // Switched on with its default or a sample value, it gives a line the server takes;
    // a paired switch in both its forms.
    expect(refusals(forms, builtInArgs(def))).toEqual([]);
    if (def.type === 'paired') expect(refusals(forms, builtInArgs(def, DEFAULT_FLAGS, SERVER, false))).toEqual([]);
  });

  it('takes every preset and every built-in switched on at once', () => {
    for (const preset of PRESETS) {
      expect(refusals(forms, buildCommandArgs(DEFAULT_FLAGS, preset.values, preset.enabledFlags, SERVER)), preset.id).toEqual([]);
    }
    const all = Object.fromEntries(DEFAULT_FLAGS.map((def) => [def.id, true]));
    const values = Object.fromEntries(DEFAULT_FLAGS.flatMap((def) => (def.defaultValue === undefined ? [[def.id, sample(def)!]] : [])));
    expect(refusals(forms, buildCommandArgs(DEFAULT_FLAGS, values, all, SERVER))).toEqual([]);
  });
});

describe('the built-in options and llama-cli', () => {
  it.each([
    // The older build takes Flash Attention as a bare switch once its help is imported.
    ['b4748', oldCliHelp, true],
    ['2026-08', cliHelp, false],
  ])('the %s llama-cli takes every option that is not marked server-only', (_build, help, imported) => {
    const forms = knownForms(help);
    const flags = imported ? mergeImportedFlags(DEFAULT_FLAGS, parseHelpText(help)).slice(0, DEFAULT_FLAGS.length) : DEFAULT_FLAGS;
    for (const def of flags.filter((f) => f.isServerOnly !== true)) {
      expect(refusals(forms, builtInArgs(def, flags, CLI)), def.id).toEqual([]);
    }
    expect(refusals(forms, buildCommandArgs(flags, PRESETS[0].values, PRESETS[0].enabledFlags, CLI))).toEqual([]);
  });
});

describe('the built-in options and the b4748 llama-server', () => {
  const forms = knownForms(oldServerHelp);
  const merged = mergeImportedFlags(DEFAULT_FLAGS, parseHelpText(oldServerHelp));
  const mergedDef = (id: string) => merged.find((f) => f.id === id)!;

  it('refuses what it does not know until its help is imported, and then takes the first-run line', () => {
    const firstRun = (flags: readonly FlagDefinition[]) => buildCommandArgs(flags, PRESETS[0].values, PRESETS[0].enabledFlags, SERVER);
    // Its bare -fa switch reads "on" as a stray argument.
    expect(refusals(forms, firstRun(DEFAULT_FLAGS))).toEqual(['unknown on']);
    expect(refusals(forms, firstRun(merged))).toEqual([]);
  });

  it.each([
    // id, kind after the import, what its default writes then
    ['flash_attn', 'boolean', []],
    ['no_kv_offload', 'boolean', ['--no-kv-offload']],
    ['no_mmap', 'boolean', ['--no-mmap']],
    ['no_webui', 'boolean', ['--no-webui']],
    ['slots_endpoint', 'boolean', ['--slots']],
    ['jinja', 'boolean', ['--jinja']],
    ['cont_batching', 'boolean', ['--cont-batching']],
    ['split_mode', 'enum', ['--split-mode', 'layer']],
    ['cpu_strict', 'enum', ['--cpu-strict', '0']],
  ])('importing its help makes %s a %s', (id, type, written) => {
    const def = mergedDef(id);
    expect(def.type).toBe(type);
    expect(builtInArgs(def, merged, SERVER)).toEqual(written);
    expect(refusals(forms, builtInArgs(def, merged, SERVER, true))).toEqual([]);
  });

  it('knows every built-in after the import but the ones newer than it', () => {
    const unknown = merged.filter((def) => DEFAULT_FLAGS.some((b) => b.id === def.id) && !forms.has(def.flag)).map((def) => def.id);
    expect(unknown).toEqual(['models_dir', 'models_max', 'cache_ram', 'mmproj', 'perf', 'warmup']);
  });
});
