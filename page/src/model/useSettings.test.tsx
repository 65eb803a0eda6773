import { act, useLayoutEffect } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PRESETS } from '../catalogue';
import { buildCommandArgs } from './commandArgs';
import { STORAGE_KEYS } from './constants';
import type { SecretFlagId } from './constants';
import { keptStorage } from './storage';
import type { StorageLike } from './storage';
import { useSettings } from './useSettings';
import type { Settings, SettingsDeps } from './useSettings';
import { mountPoint } from '../test/dom';
import type { DomMount } from '../test/dom';

function recordingStorage(items: Record<string, string> = {}) {
  const writes: [string, string][] = [];
  const storage: StorageLike = {
    getItem: (key) => (key in items ? items[key] : null),
    setItem: (key, value) => {
      items[key] = value;
      writes.push([key, value]);
    },
  };
  return { storage, items, writes };
}

/** A secret store whose answers the test releases by hand. */
function heldSecrets(held: Partial<Record<SecretFlagId, string>> = {}) {
  const pending: (() => void)[] = [];
  const kept = { ...held };
  return {
    kept,
    release: () => pending.splice(0).forEach((answer) => answer()),
    store: {
      getSecret(id: SecretFlagId) {
        return new Promise<string | null>((resolve) => pending.push(() => resolve(kept[id] ?? null)));
      },
      async setSecret(this: void, id: SecretFlagId, value: string) {
        secretsLog.push([id, value]);
        if (value === '') delete kept[id];
        else kept[id] = value;
      },
    },
  };
}
let secretsLog: [SecretFlagId, string][] = [];

let dom: DomMount;
let settings: Settings;
let renders: Settings[];

function Probe({ deps }: { deps: SettingsDeps }) {
  settings = useSettings(deps);
  renders.push(settings);
  return <span data-testid="bin">{settings.binaryPath}</span>;
}

function mount(deps: SettingsDeps): void {
  dom.render(<Probe deps={deps} />);
}

const preset = (id: string) => PRESETS.find((p) => p.id === id)!;
const commandLine = () => buildCommandArgs(settings.flags, settings.flagValues, settings.enabledFlags, settings.binaryPath);

beforeEach(() => {
  dom = mountPoint({ attached: false });
  renders = [];
  secretsLog = [];
});
afterEach(() => dom.cleanup());

describe('useSettings', () => {
  it('loads before the first display and writes every key once after it', () => {
    const { storage, writes } = recordingStorage({ [STORAGE_KEYS.binaryPath]: '/opt/llama-server' });
    const s = heldSecrets();
    mount({ storage, secrets: s.store, confirm: () => true });
    expect(renders[0].binaryPath).toBe('/opt/llama-server');
    expect(renders[0].flagValues).toEqual(PRESETS[0].values);
    expect(writes.map(([k]) => k).sort()).toEqual(Object.values(STORAGE_KEYS).sort());
    expect(writes.find(([k]) => k === STORAGE_KEYS.showCommandBar)![1]).toBe('true');
  });

  it('writes only the changed key after a change', () => {
    const { storage, writes } = recordingStorage();
    mount({ storage, secrets: heldSecrets().store, confirm: () => true });
    writes.length = 0;
    act(() => settings.actions.toggleCommandBar());
    expect(writes).toEqual([[STORAGE_KEYS.showCommandBar, 'false']]);
    writes.length = 0;
    act(() => settings.actions.setFlagValue('temp', 0.2));
    expect(writes.map(([k]) => k)).toEqual([STORAGE_KEYS.flagValues]);
    expect(JSON.parse(writes[0][1]).temp).toBe(0.2);
    // What reads only the actions is never drawn again for a change.
    expect(new Set(renders.map((r) => r.actions)).size).toBe(1);
  });

  it('keeps several changes of one action and of late answers', () => {
    const { storage } = recordingStorage();
    mount({ storage, secrets: heldSecrets().store, confirm: () => true });
    act(() => {
      settings.actions.setFlagValue('model', 'a.gguf');
      settings.actions.setFlagEnabled('model', true);
      settings.actions.setFlagValue('n_gpu_layers', 40);
      settings.actions.updateFlagValues((prev) => ({ ...prev, flash_attn: 'auto' }));
    });
    expect(settings.flagValues).toMatchObject({ model: 'a.gguf', n_gpu_layers: 40, flash_attn: 'auto' });
    expect(settings.enabledFlags.model).toBe(true);
    expect(settings.activeModelName).toBe('a.gguf');
    expect(PRESETS[0].values).not.toHaveProperty('model');
  });

  it('resets only on OK, keeping the values', () => {
    const confirm = vi.fn(() => false);
    mount({ storage: recordingStorage().storage, secrets: heldSecrets().store, confirm });
    act(() => settings.actions.applyPreset(PRESETS[1]));
    expect(settings.flagValues.cache_type_k).toBe('q4_0');
    act(() => settings.actions.resetAllFlags());
    expect(confirm).toHaveBeenCalledWith('Reset all enabled flags to default?');
    expect(Object.keys(settings.enabledFlags).length).toBeGreaterThan(0);
    confirm.mockReturnValue(true);
    act(() => settings.actions.resetAllFlags());
    expect(settings.enabledFlags).toEqual({});
    expect(settings.flagValues.cache_type_k).toBe('q4_0');
  });

  it('merges low-vram after a first run: new options follow in list order, shared ones change', () => {
    const firstPreset = structuredClone(PRESETS[0]);
    mount({ storage: recordingStorage().storage, secrets: heldSecrets().store, confirm: () => true });
    act(() => settings.actions.applyPreset(preset('low-vram')));
    expect(commandLine()).toEqual([
      '--n-gpu-layers',
      '32',
      '--flash-attn',
      'on',
      '--ctx-size',
      '4096',
      '--batch-size',
      '512',
      '--ubatch-size',
      '256',
      '--cont-batching',
      '--cache-type-k',
      'q4_0',
      '--cache-type-v',
      'q4_0',
      '--host',
      '127.0.0.1',
      '--port',
      '8080',
      '--parallel',
      '1',
      '--temp',
      '0.7',
      '--min-p',
      '0.05',
    ]);
    expect(Object.keys(settings.flagValues)).toEqual([...Object.keys(firstPreset.values), 'cache_type_k', 'cache_type_v']);
    expect(PRESETS[0]).toEqual(firstPreset);
  });

  it('applies a preset twice as once, keeping the options it does not name', () => {
    const stored = recordingStorage({
      [STORAGE_KEYS.flagValues]: JSON.stringify({ ...PRESETS[0].values, model: 'm.gguf' }),
      [STORAGE_KEYS.enabledFlags]: JSON.stringify({ ...PRESETS[0].enabledFlags, model: true }),
    });
    mount({ storage: stored.storage, secrets: heldSecrets().store, confirm: () => true });
    act(() => settings.actions.applyPreset(preset('openai-server')));
    const once = { flagValues: settings.flagValues, enabledFlags: settings.enabledFlags };
    act(() => settings.actions.applyPreset(preset('openai-server')));
    expect({ flagValues: settings.flagValues, enabledFlags: settings.enabledFlags }).toEqual(once);
    expect(settings.flagValues).toMatchObject({ model: 'm.gguf', alias: 'gpt-4o', host: '0.0.0.0' });
    expect(settings.enabledFlags).toMatchObject({ model: true, alias: true });
  });

  it("keeps the API key out of local storage and the host's settings, and hands it to the secret store", async () => {
    const { storage: local, items } = recordingStorage();
    const hostKept: string[] = [];
    const storage = keptStorage(local, { stored: () => null, keep: async (entries) => void hostKept.push(JSON.stringify(entries)) });
    const s = heldSecrets();
    mount({ storage, secrets: s.store, confirm: () => true });
    await act(async () => s.release());
    act(() => {
      settings.actions.setFlagValue('api_key', 'sk-123');
      settings.actions.setFlagEnabled('api_key', true);
    });
    expect(items[STORAGE_KEYS.flagValues]).not.toContain('sk-123');
    expect(items[STORAGE_KEYS.flagValues]).not.toContain('api_key');
    expect(JSON.parse(items[STORAGE_KEYS.enabledFlags]).api_key).toBe(true);
    expect(hostKept.some((entries) => entries.includes(STORAGE_KEYS.flagValues))).toBe(true);
    expect(hostKept.filter((entries) => entries.includes('sk-123'))).toEqual([]);
    expect(secretsLog).toEqual([['api_key', 'sk-123']]);
    act(() => settings.actions.setFlagValue('api_key', ''));
    expect(secretsLog).toEqual([
      ['api_key', 'sk-123'],
      ['api_key', ''],
    ]);
    expect(s.kept.api_key).toBeUndefined();
  });

  it("merges the host's secrets after the stored map at the next start", async () => {
    const { storage } = recordingStorage({ [STORAGE_KEYS.flagValues]: '{"temp":0.5}' });
    const s = heldSecrets({ api_key: 'sk-kept', hf_token: 'hf-kept' });
    mount({ storage, secrets: s.store, confirm: () => true });
    expect(settings.flagValues.api_key).toBeUndefined();
    act(() => settings.actions.setFlagValue('temp', 0.9));
    await act(async () => s.release());
    expect(settings.flagValues).toMatchObject({ temp: 0.9, api_key: 'sk-kept', hf_token: 'hf-kept', flash_attn: 'on' });
    expect(secretsLog).toEqual([]);
  });

  it('moves a secret still held by an old stored map into the secret store', async () => {
    const { storage, items } = recordingStorage({ [STORAGE_KEYS.flagValues]: '{"api_key":"sk-old","temp":0.5}' });
    const s = heldSecrets();
    mount({ storage, secrets: s.store, confirm: () => true });
    expect(settings.apiKey).toBe('sk-old');
    expect(items[STORAGE_KEYS.flagValues]).toBe('{"temp":0.5,"flash_attn":"on"}');
    await act(async () => s.release());
    expect(secretsLog).toEqual([['api_key', 'sk-old']]);
    expect(settings.flagValues.api_key).toBe('sk-old');
  });

  it('writes no secret when the answers arrive between a display update and its effects', async () => {
    // The host answers one id; the display updates; the other answer arrives before the
    // update's effects run (as the engine schedules them). Neither value may be written
    // back, and above all neither removed.
    const answers: Partial<Record<SecretFlagId, (value: string | null) => void>> = {};
    const store: SettingsDeps['secrets'] = {
      getSecret: (id) => new Promise((resolve) => (answers[id] = resolve)),
      setSecret: async (id, value) => void secretsLog.push([id, value]),
    };
    let released = false;
    function Interleaving() {
      const current = useSettings({ storage: recordingStorage().storage, secrets: store, confirm: () => true });
      settings = current;
      useLayoutEffect(() => {
        if (!released && current.flagValues.api_key === 'sk-kept') {
          released = true;
          answers.hf_token?.('hf-kept');
        }
      });
      return null;
    }
    const actEnvironment = globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean };
    actEnvironment.IS_REACT_ACT_ENVIRONMENT = false;
    try {
      dom.render(<Interleaving />);
      await new Promise((resolve) => setTimeout(resolve, 20));
      answers.api_key?.('sk-kept');
      await vi.waitFor(() => expect(settings.flagValues.hf_token).toBe('hf-kept'), { timeout: 60000 });
      await new Promise((resolve) => setTimeout(resolve, 50));
    } finally {
      actEnvironment.IS_REACT_ACT_ENVIRONMENT = true;
    }
    expect(released).toBe(true);
    expect(secretsLog).toEqual([]);
  });

  it('keeps a key typed before the host answered', async () => {
    const s = heldSecrets({ api_key: 'sk-host' });
    mount({ storage: recordingStorage().storage, secrets: s.store, confirm: () => true });
    act(() => settings.actions.setFlagValue('api_key', 'sk-typed'));
    await act(async () => s.release());
    expect(settings.flagValues.api_key).toBe('sk-typed');
    expect(secretsLog).toEqual([['api_key', 'sk-typed']]);
  });

  it('starts when the secret store fails', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const store = {
      getSecret: vi.fn(async () => {
        throw new Error('no keyring');
      }),
      setSecret: vi.fn(async () => undefined),
    };
    mount({ storage: recordingStorage().storage, secrets: store, confirm: () => true });
    await act(async () => {});
    expect(settings.flagValues).toEqual(PRESETS[0].values);
    expect(warn).toHaveBeenCalled();
    warn.mockRestore();
  });
});
