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
import { importFlags } from './useFlagImports';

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
