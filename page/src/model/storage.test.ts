import { afterEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_FLAGS, PRESETS } from '../catalogue';
import type { FlagDefinition } from '../catalogue';
import { buildCommandArgs } from './commandArgs';
import { STORAGE_KEYS } from './constants';
import { PAYLOAD_SIZE_LIMIT } from '../bridge';
import { SETTINGS_STAMP_KEY, keptStorage, loadSettings, serialize, settingFits, withoutSecrets, writeSetting } from './storage';
import type { StorageLike } from './storage';

function store(items: Record<string, string> = {}): StorageLike & { items: Record<string, string> } {
  return {
    items,
    getItem: (key) => (key in items ? items[key] : null),
    setItem: (key, value) => {
      items[key] = value;
    },
  };
}

const customFlag: FlagDefinition = {
  id: 'my_opt',
  flag: '--my-opt',
  name: 'My Option',
  category: 'custom',
  type: 'string',
  description: '',
};

afterEach(() => vi.restoreAllMocks());

describe('loading the stored settings', () => {
  it('starts a first run from the first preset and the catalogue', () => {
    const s = loadSettings(store());
    expect(s.binaryPath).toBe('');
    expect(s.flagValues).toEqual(PRESETS[0].values);
    expect(s.flagValues).not.toBe(PRESETS[0].values);
    expect(s.enabledFlags).toEqual(PRESETS[0].enabledFlags);
    expect(s.showCommandBar).toBe(true);
    expect(s.customFolders).toEqual([]);
    expect(s.currentTheme).toBe('noir');
    expect(s.flags).toEqual(DEFAULT_FLAGS);
  });

  it('reads valid stored texts whole, without merging the preset', () => {
    const s = loadSettings(
      store({
        [STORAGE_KEYS.binaryPath]: 'C:\\llama\\llama-server.exe',
        [STORAGE_KEYS.flagValues]: '{"ctx_size":4096,"flash_attn":"off","model":"m.gguf"}',
        [STORAGE_KEYS.enabledFlags]: '{"ctx_size":true,"model":false}',
        [STORAGE_KEYS.showCommandBar]: 'false',
        [STORAGE_KEYS.customFolders]: '["D:\\\\models"]',
        [STORAGE_KEYS.theme]: 'dracula',
        [STORAGE_KEYS.flagsMatrix]: JSON.stringify([customFlag, ...DEFAULT_FLAGS]),
      }),
    );
    expect(s.binaryPath).toBe('C:\\llama\\llama-server.exe');
    expect(s.flagValues).toEqual({ ctx_size: 4096, flash_attn: 'off', model: 'm.gguf' });
    expect(s.enabledFlags).toEqual({ ctx_size: true, model: false });
    expect(s.showCommandBar).toBe(false);
    expect(s.customFolders).toEqual(['D:\\models']);
    expect(s.currentTheme).toBe('dracula');
    expect(s.flags.map((f) => f.id).slice(0, 2)).toEqual(['my_opt', 'model']);
    expect(s.flags).toHaveLength(DEFAULT_FLAGS.length + 1);
  });

  it.each([
    ['{"ctx_size":4096}', 'on'],
    ['{"flash_attn":true}', 'on'],
    ['{"flash_attn":false}', false],
    ['{"flash_attn":"auto"}', 'auto'],
    ['{"flash_attn":"off"}', 'off'],
  ])('corrects flash_attn in %s to %j', (text, expected) => {
    expect(loadSettings(store({ [STORAGE_KEYS.flagValues]: text })).flagValues.flash_attn).toBe(expected);
  });

  it.each([
    ['not JSON', '{oops'],
    ['null', 'null'],
    ['an array', '[1,2]'],
    ['a number', '42'],
    ['a text', '"x"'],
  ])("falls back to each key's default when its text is %s", (_what, text) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const s = loadSettings(
      store({
        [STORAGE_KEYS.flagValues]: text,
        [STORAGE_KEYS.enabledFlags]: text,
        [STORAGE_KEYS.showCommandBar]: text,
        [STORAGE_KEYS.customFolders]: text,
        [STORAGE_KEYS.flagsMatrix]: text,
      }),
    );
    expect(s.flagValues).toEqual(PRESETS[0].values);
    expect(s.enabledFlags).toEqual(PRESETS[0].enabledFlags);
    expect(s.showCommandBar).toBe(true);
    expect(s.customFolders).toEqual([]);
    expect(s.flags).toEqual(DEFAULT_FLAGS);
    expect(console.warn).toHaveBeenCalled();
  });

  it('keeps usable entries of a map and leaves out the others with a warning', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const s = loadSettings(
      store({
        [STORAGE_KEYS.flagValues]: '{"temp":0.5,"bad":{"x":1},"cleared":null}',
        [STORAGE_KEYS.enabledFlags]: '{"temp":true,"odd":"yes"}',
      }),
    );
    expect(s.flagValues).toEqual({ temp: 0.5, cleared: '', flash_attn: 'on' });
    expect(s.enabledFlags).toEqual({ temp: true });
    expect(warn).toHaveBeenCalledTimes(2);
  });

  it('keeps the usable folders of the stored scan list and leaves out the others with a warning', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const s = loadSettings(store({ [STORAGE_KEYS.customFolders]: '["/keep/folder",5,null,{"p":1},"D:\\\\AI"]' }));
    expect(s.customFolders).toEqual(['/keep/folder', 'D:\\AI']);
    expect(warn).toHaveBeenCalledTimes(1);
  });

  it('falls back to the catalogue when a stored option record is unusable or ids repeat', () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const bad = [
      [{ ...customFlag, type: 'color' }],
      [{ ...customFlag, flag: 7 }],
      [customFlag, customFlag],
      [{ ...customFlag, options: 'a,b' }],
    ];
    for (const list of bad) {
      expect(loadSettings(store({ [STORAGE_KEYS.flagsMatrix]: JSON.stringify(list) })).flags).toEqual(DEFAULT_FLAGS);
    }
  });

  it('reads an empty stored theme as the default and a stored text path as it is', () => {
    const s = loadSettings(store({ [STORAGE_KEYS.theme]: '', [STORAGE_KEYS.binaryPath]: '{"not":"json"}' }));
    expect(s.currentTheme).toBe('noir');
    expect(s.binaryPath).toBe('{"not":"json"}');
  });

  it('starts even when the storage itself throws', () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const broken: StorageLike = {
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('full');
      },
    };
    expect(loadSettings(broken).flagValues).toEqual(PRESETS[0].values);
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => writeSetting(broken, STORAGE_KEYS.theme, 'noir')).not.toThrow();
    expect(error).toHaveBeenCalled();
  });
});

describe('stored forms', () => {
  it('stores compact JSON without the secret values, in the map order', () => {
    const values = { temp: 0.7, api_key: 'sk-secret', hf_token: 'hf_x', model: 'C:\\m\\a.gguf' };
    expect(serialize.flagValues(values)).toBe('{"temp":0.7,"model":"C:\\\\m\\\\a.gguf"}');
    expect(withoutSecrets(values)).toEqual({ temp: 0.7, model: 'C:\\m\\a.gguf' });
    expect(values.api_key).toBe('sk-secret');
    expect(serialize.showCommandBar(false)).toBe('false');
    expect(serialize.customFolders(['a b', 'c'])).toBe('["a b","c"]');
  });

  it('round-trips the live option list through its stored form', () => {
    const list = [customFlag, ...DEFAULT_FLAGS];
    const s = loadSettings(store({ [STORAGE_KEYS.flagsMatrix]: serialize.flagsMatrix(list) }));
    expect(s.flags).toEqual(list);
    expect(Object.isFrozen(s.flags[0])).toBe(true);
  });

  it('adds the built-in options an older stored list lacks, after the stored ones', () => {
    const imported = { ...customFlag, id: 'context_shift', flag: '--context-shift', name: 'Context Shift' };
    const older = [customFlag, DEFAULT_FLAGS[0], imported];
    const s = loadSettings(store({ [STORAGE_KEYS.flagsMatrix]: serialize.flagsMatrix(older) }));
    expect(s.flags.slice(0, 3)).toEqual(older);
    expect(s.flags.slice(3)).toEqual(DEFAULT_FLAGS.slice(1));
  });
});

describe('settings stored under an earlier catalogue', () => {
  const builtIn = (id: string) => DEFAULT_FLAGS.find((f) => f.id === id)!;
  // Records as the earlier catalogue stored them, and one a help import changed.
  const earlier: FlagDefinition[] = DEFAULT_FLAGS.map((def): FlagDefinition => {
    if (def.id === 'cpu_strict') return { ...def, type: 'boolean', options: undefined, defaultValue: false };
    if (def.id === 'numa') return { ...def, options: ['none', 'distribute', 'isolate', 'numactl'], defaultValue: 'none' };
    if (def.id === 'jinja') return { ...def, type: 'boolean', offFlag: undefined, description: 'an older text' };
    if (def.id === 'flash_attn') return { ...def, type: 'boolean', options: undefined, defaultValue: false };
    return def;
  });
  earlier.splice(2, 0, { ...builtIn('lora'), id: 'lora_base', flag: '--lora-base', name: 'LoRA Base Model' });
  earlier.push({ ...builtIn('verbose'), id: 'log_json', flag: '--log-json', name: 'JSON Log Format' }, customFlag);
  // Jinja was "Omitted" (false, off) and switched on again.
  const values = {
    cpu_strict: true,
    numa: 'none',
    lora_base: 'b.gguf',
    log_json: true,
    draft_max: 8,
    my_opt: 'x',
    temp: 0.5,
    jinja: false,
  };
  const enabled = { cpu_strict: true, numa: true, lora_base: true, log_json: true, draft_max: true, my_opt: true, jinja: true };

  const loaded = loadSettings(
    store({
      [STORAGE_KEYS.flagsMatrix]: JSON.stringify(earlier),
      [STORAGE_KEYS.flagValues]: JSON.stringify(values),
      [STORAGE_KEYS.enabledFlags]: JSON.stringify(enabled),
    }),
  );
  const loadedDef = (id: string) => loaded.flags.find((f) => f.id === id);

  it("reads the earlier catalogue's built-ins as today's, keeping the kind an import gave one", () => {
    for (const id of ['cpu_strict', 'numa', 'jinja']) expect(loadedDef(id), id).toBe(builtIn(id));
    expect(loadedDef('flash_attn')).toMatchObject({ type: 'boolean', defaultValue: false, name: 'Flash Attention' });
    expect(loadedDef('flash_attn')!.options).toBeUndefined();
    expect(loadedDef('my_opt')).toEqual(customFlag);
  });

  it("drops the options no build takes any longer with their values and switches, and a bare switch's false", () => {
    expect(loadedDef('lora_base')).toBeUndefined();
    expect(loadedDef('log_json')).toBeUndefined();
    expect(loaded.flags).toHaveLength(DEFAULT_FLAGS.length + 1);
    expect(loaded.flagValues).toEqual({ cpu_strict: true, numa: 'none', my_opt: 'x', temp: 0.5, flash_attn: 'on' });
    expect(loaded.enabledFlags).toEqual({ cpu_strict: true, numa: true, my_opt: true, jinja: true });
    // The stored switch's true is the "1" of today's 0/1 choice; the old "none" writes nothing.
    expect(buildCommandArgs(loaded.flags, loaded.flagValues, loaded.enabledFlags, '')).toEqual([
      '--jinja',
      '--cpu-strict',
      '1',
      '--my-opt',
      'x',
    ]);
  });
});

describe('the settings kept with the host as well', () => {
  function host(stored: Record<string, string> | null) {
    const kept: Record<string, string>[] = [];
    return { kept, stored: () => stored, keep: async (entries: Readonly<Record<string, string>>) => void kept.push({ ...entries }) };
  }
  const STAMP = SETTINGS_STAMP_KEY;
  const path = STORAGE_KEYS.binaryPath;

  // Which copy a start reads: the host's only when its stamp is ahead (local storage
  // lost what the host wrote at once); a setting the host lacks comes from local storage.
  it.each([
    ['no host copy', { [path]: '/local', [STAMP]: '4' }, null, '/local'],
    ['the host is ahead', { [path]: '/local', [STAMP]: '4' }, { [path]: '/host', [STAMP]: '9' }, '/host'],
    ['even stamps', { [path]: '/local', [STAMP]: '9' }, { [path]: '/host', [STAMP]: '9' }, '/local'],
    [
      'local storage is ahead (written since by hand or an older program)',
      { [path]: '/local', [STAMP]: '9' },
      { [path]: '/host', [STAMP]: '4' },
      '/local',
    ],
    ['a first run after an older program', { [path]: '/local' }, null, '/local'],
    ['local storage lost everything', {}, { [path]: '/host', [STAMP]: '3' }, '/host'],
    ['the host lacks the setting', { [path]: '/local' }, { [STAMP]: '3' }, '/local'],
    ['an unreadable stamp counts as none', { [path]: '/local', [STAMP]: 'x' }, { [path]: '/host', [STAMP]: '-5' }, '/local'],
  ])('%s', (_name, local, stored, expected) => {
    expect(loadSettings(keptStorage(store({ ...local }), host(stored))).binaryPath).toBe(expected);
  });

  it('writes each setting to both, with a stamp that goes on from the higher one', () => {
    const local = store({ [STAMP]: '4' });
    const h = host({ [STAMP]: '7', [path]: '/host' });
    const storage = keptStorage(local, h);
    storage.setItem(path, '/a');
    storage.setItem(STORAGE_KEYS.theme, 'dracula');
    expect(h.kept).toEqual([
      { [path]: '/a', [STAMP]: '8' },
      { [STORAGE_KEYS.theme]: 'dracula', [STAMP]: '9' },
    ]);
    expect(local.items).toEqual({ [STAMP]: '9', [path]: '/a', [STORAGE_KEYS.theme]: 'dracula' });
  });

  it('a host that refuses, and a full local storage, are reported without losing the other copy', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const kept: Record<string, string>[] = [];
    const full: StorageLike = {
      getItem: () => null,
      setItem: () => {
        throw new DOMException('quota', 'QuotaExceededError');
      },
    };
    const storage = keptStorage(full, { stored: () => null, keep: async (entries) => void kept.push({ ...entries }) });
    writeSetting(storage, path, '/b');
    expect(kept).toEqual([{ [path]: '/b', [STAMP]: '1' }]);
    const refusing = keptStorage(store(), { stored: () => null, keep: () => Promise.reject('the settings would grow past 4 MiB') });
    writeSetting(refusing, path, '/c');
    await Promise.resolve();
    await Promise.resolve();
    expect(error).toHaveBeenCalledTimes(2);
  });

  it('a setting the host cannot take in one call does not fit', () => {
    expect(settingFits(STORAGE_KEYS.flagsMatrix, serialize.flagsMatrix(DEFAULT_FLAGS))).toBe(true);
    expect(settingFits(STORAGE_KEYS.flagsMatrix, 'x'.repeat(PAYLOAD_SIZE_LIMIT))).toBe(false);
  });
});
