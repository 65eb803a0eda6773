// An import is made only when the option list it gives can be stored: shown but lost at
// the next start would be worse than refused.
import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { STORAGE_KEYS } from '../../model/constants';
import { settingFits } from '../../model/storage';
import { memoryDeps, mountWithSettings } from '../../test/settingsHarness';
import type { Mounted } from '../../test/settingsHarness';
import serverHelp from './fixtures/2026-08/help-llama-server.txt?raw';
import { parseHelpText } from './parseHelpText';
import { addCustomFlagIfStored, importFlags } from './useFlagImports';
import type { FlagDefinition } from '../../catalogue';

let mounted: Mounted<null> | undefined;
afterEach(() => mounted?.unmount());

function start() {
  const stored: Record<string, string> = {};
  const deps = memoryDeps();
  const storage = deps.storage;
  deps.storage = { getItem: (k) => storage.getItem(k), setItem: (k, v) => void ((stored[k] = v), storage.setItem(k, v)) };
  mounted = mountWithSettings(() => null, deps);
  const m = mounted;
  const model = {
    get flags() {
      return m.settings().flags;
    },
    setFlags: m.settings().actions.setFlags,
  };
  return { model, stored, settings: () => m.settings() };
}

/** A help text of `count` option lines, each with a description of `width` characters. */
function manyOptions(count: number, width: number): string {
  const lines = ['options:'];
  for (let i = 0; i < count; i += 1) lines.push(`  --generated-option-${i} N   ${'d'.repeat(width)}`);
  return lines.join('\n');
}

describe('importing options from a help text', () => {
  it("takes a real server's help, which is stored whole", () => {
    const { model, stored, settings } = start();
    const before = settings().flags;
    const parsed = parseHelpText(serverHelp);
    let refusal: string | undefined = 'not called';
    act(() => {
      refusal = importFlags(model, parsed);
    });
    expect(refusal).toBeUndefined();
    expect(settings().flags.length).toBeGreaterThan(before.length);
    expect(settingFits(STORAGE_KEYS.flagsMatrix, stored[STORAGE_KEYS.flagsMatrix])).toBe(true);
    expect(JSON.parse(stored[STORAGE_KEYS.flagsMatrix])).toHaveLength(settings().flags.length);
  });

  it('refuses one whose list could not be stored, and changes nothing', () => {
    const { model, stored, settings } = start();
    const before = settings().flags;
    const storedBefore = stored[STORAGE_KEYS.flagsMatrix];
    const parsed = parseHelpText(manyOptions(8000, 120));
    expect(parsed).toHaveLength(8000);
    let refusal: string | undefined;
    act(() => {
      refusal = importFlags(model, parsed);
    });
    expect(refusal).toMatch(
      /^Not imported: with these 8000 options the option list would take \d+\.\d MiB, more than the 1\.0 MiB the stored settings can keep\.$/,
    );
    expect(settings().flags).toBe(before);
    expect(stored[STORAGE_KEYS.flagsMatrix]).toBe(storedBefore);
  });
});

describe('adding a custom option', () => {
  function startCustom() {
    const { stored, settings } = start();
    const model = {
      get flags() {
        return settings().flags;
      },
      get flagValues() {
        return settings().flagValues;
      },
      get enabledFlags() {
        return settings().enabledFlags;
      },
      ...settings().actions,
    };
    return { model, stored, settings };
  }

  const record = (over: Partial<FlagDefinition>): FlagDefinition => ({
    id: 'custom_mine',
    flag: '--mine',
    name: 'Mine',
    category: 'custom',
    type: 'string',
    description: 'User defined custom flag',
    detailedHelp: '',
    defaultValue: '',
    ...over,
  });

  it('adds one that can be stored: first in the list, switched on, its default its value', () => {
    const { model, stored, settings } = startCustom();
    let refusal: string | undefined = 'not called';
    act(() => {
      refusal = addCustomFlagIfStored(model, record({ defaultValue: 'x' }));
    });
    expect(refusal).toBeUndefined();
    expect(settings().flags[0].id).toBe('custom_mine');
    expect([settings().enabledFlags.custom_mine, settings().flagValues.custom_mine]).toEqual([true, 'x']);
    expect(JSON.parse(stored[STORAGE_KEYS.flagsMatrix])[0].id).toBe('custom_mine');
  });

  it.each([
    // Description and help text are stored with the record, so half a MiB of text is a MiB.
    ['a description', 'the option list', () => record({ description: 'd'.repeat(600_000), detailedHelp: 'd'.repeat(600_000) })],
    ['a long flag', 'the option list', () => record({ id: `custom_${'f'.repeat(600_000)}`, flag: `--${'f'.repeat(600_000)}` })],
    // The record fits, but the values stored already leave no room for its default.
    ['a default beside large values', 'the option values', () => record({ defaultValue: 'v'.repeat(300_000) })],
  ])('refuses one whose settings could not be stored (%s), and changes nothing', (_label, what, made) => {
    const { model, stored, settings } = startCustom();
    act(() => settings().actions.setFlagValue('model', `/m/${'p'.repeat(800_000)}.gguf`));
    const before = { flags: settings().flags, values: settings().flagValues, enabled: settings().enabledFlags };
    const storedBefore = { ...stored };
    let refusal: string | undefined;
    act(() => {
      refusal = addCustomFlagIfStored(model, made());
    });
    expect(refusal).toMatch(
      new RegExp(
        `^Not added: with this option ${what} would take \\d+\\.\\d MiB, more than the 1\\.0 MiB the stored settings can keep\\.$`,
      ),
    );
    expect({ flags: settings().flags, values: settings().flagValues, enabled: settings().enabledFlags }).toEqual(before);
    expect(stored).toEqual(storedBefore);
  });
});
