import { describe, expect, it, vi } from 'vitest';
import { DEFAULT_FLAGS, PRESETS } from '../catalogue';
import type { FlagDefinition } from '../catalogue';
import { buildCommandArgs } from './commandArgs';
import { activeModelName, clientValues, serverHost, serverPort } from './clientValues';
import { RESET_CONFIRM_TEXT } from './constants';
import type { EnabledFlags, FlagValues } from './types';
import { resetAllFlags, setFlagEnabled, setFlagValue } from './valueModel';

const firstValues = PRESETS[0].values;
const firstEnabled = PRESETS[0].enabledFlags;

const FIRST_RUN = [
  '--n-gpu-layers',
  '99',
  '--flash-attn',
  'on',
  '--ctx-size',
  '8192',
  '--batch-size',
  '2048',
  '--ubatch-size',
  '512',
  '--cont-batching',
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
];

function args(values: FlagValues, enabled: EnabledFlags, binary = '', flags: readonly FlagDefinition[] = DEFAULT_FLAGS) {
  return buildCommandArgs(flags, values, enabled, binary);
}

describe('buildCommandArgs', () => {
  it('gives the first-run line in list order, not the preset order', () => {
    expect(args(firstValues, firstEnabled)).toEqual(FIRST_RUN);
    expect(FIRST_RUN).toHaveLength(21);
  });

  it.each([['C:\\llama\\llama-cli.exe'], ['/opt/llama/LLAMA-CLI'], ['llama-mtmd-cli']])(
    'drops server-only options for a cli executable (%s)',
    (binary) => {
      const out = args(firstValues, firstEnabled, binary);
      expect(out).toHaveLength(14);
      expect(out).not.toContain('--cont-batching');
      expect(out).not.toContain('--host');
      expect(out).not.toContain('--port');
      expect(out).not.toContain('--parallel');
      expect(out).not.toContain('8080');
    },
  );

  it.each([
    ['/usr/bin/llama-server'],
    ['/home/clint/llama.cpp/build/bin/llama-server'],
    ['/opt/CLIENTS/llama-server'],
    ['D:\\Cli Tools\\llama-server.exe'],
    ['C:\\cli/llama-server.exe'],
  ])('keeps server-only options for a server executable, whatever its folders are called (%s)', (binary) => {
    expect(args(firstValues, firstEnabled, binary)).toEqual(FIRST_RUN);
  });

  it('writes an entry when there is one, else the default, else nothing', () => {
    const on = { ctx_size: true, rope_scale: true, seed: true, temp: true } as const;
    expect(args({ ctx_size: '', temp: 0.35 }, on)).toEqual(['--temp', '0.35', '--seed', '-1']);
    expect(args({ ctx_size: 0, rope_scale: 2.5 }, on)).toEqual(['--ctx-size', '0', '--rope-scale', '2.5', '--temp', '0.7', '--seed', '-1']);
  });

  it('skips options switched off or marked false', () => {
    expect(args({ ctx_size: 4096 }, { ctx_size: false, temp: false })).toEqual([]);
    expect(args(firstValues, {})).toEqual([]);
  });

  it.each([
    [{}, ['--metrics', '--jinja']],
    [{ jinja: false, metrics: false }, ['--no-jinja']],
    [{ mlock: true, no_mmap: false }, ['--mmap', '--mlock', '--metrics', '--jinja']],
    [{ jinja: 'off', metrics: 1, mlock: 'maybe', no_mmap: '' }, ['--metrics', '--no-jinja']],
  ] as [FlagValues, string[]][])(
    'writes a bare switch for true alone and a paired one in the form of its value (%j)',
    (values, expected) => {
      expect(args(values, { jinja: true, metrics: true, mlock: true, no_mmap: values.no_mmap !== undefined })).toEqual(expected);
    },
  );

  it('writes the true-default booleans as soon as they are switched on', () => {
    const on = Object.fromEntries(
      ['cont_batching', 'metrics', 'slots_endpoint', 'props_endpoint', 'jinja', 'warmup'].map((id) => [id, true]),
    );
    expect(args({}, on)).toEqual(['--cont-batching', '--metrics', '--slots', '--props', '--jinja', '--warmup']);
  });

  it.each([
    [true, ['--flash-attn', 'on']],
    ['on', ['--flash-attn', 'on']],
    ['off', ['--flash-attn', 'off']],
    ['auto', ['--flash-attn', 'auto']],
    [false, ['--flash-attn', 'off']],
    ['', []],
    ['maybe', []],
  ] as const)('writes flash_attn %j as %j', (value, expected) => {
    expect(args({ flash_attn: value }, { flash_attn: true })).toEqual(expected);
  });

  it.each([
    [true, ['--flash-attn']],
    ['on', ['--flash-attn']],
    [false, []],
    ['off', []],
    ['auto', []],
  ] as const)('writes flash_attn %j as %j when its live record is a bare switch', (value, expected) => {
    const flags = DEFAULT_FLAGS.map((def) =>
      def.id === 'flash_attn' ? { ...def, type: 'boolean' as const, options: undefined, defaultValue: false } : def,
    );
    expect(args({ flash_attn: value }, { flash_attn: true }, '', flags)).toEqual(expected);
  });

  // Values belong to ids: a value stored while the option was of another kind (an older
  // catalogue's switch, a help import's change) is read as the option's kind of today.
  it.each([
    ['cpu_strict', true, ['--cpu-strict', '1']],
    ['cpu_strict', false, ['--cpu-strict', '0']],
    ['cpu_strict', 1, ['--cpu-strict', '1']],
    ['cache_ram', true, ['--cache-ram', '8192']],
    ['cache_ram', false, ['--cache-ram', '0']],
    ['cache_ram', '4096', ['--cache-ram', '4096']],
    ['n_gpu_layers', 'auto', ['--n-gpu-layers', 'auto']],
    ['numa', 'none', []],
    ['numa', 'Isolate', ['--numa', 'isolate']],
    ['jinja', 'off', ['--no-jinja']],
    ['jinja', 0, ['--no-jinja']],
    ['mlock', 'on', ['--mlock']],
    ['mlock', 'auto', []],
    ['alias', true, ['--alias', 'true']],
  ] as const)('reads %s stored as %j by its kind: %j', (id, value, expected) => {
    expect(args({ [id]: value }, { [id]: true })).toEqual(expected);
  });

  it('writes the default of flash_attn when it has no entry', () => {
    expect(args({}, { flash_attn: true })).toEqual(['--flash-attn', 'on']);
  });

  it.each([
    [10000000, '10000000'],
    [0.05, '0.05'],
    [-1, '-1'],
    [0, '0'],
    [0.1 + 0.2, '0.30000000000000004'],
    [1e21, '1e+21'],
  ])('writes the number %d in its shortest form %s', (value, text) => {
    expect(args({ rope_freq_base: value }, { rope_freq_base: true })).toEqual(['--rope-freq-base', text]);
  });

  it('keeps a text as one argument with its blanks and quote marks', () => {
    const values = { lora_scaled: 'C:\\My Loras\\style.gguf:0.5', alias: '"quoted"' };
    expect(args(values, { lora_scaled: true, alias: true })).toEqual([
      '--alias',
      '"quoted"',
      '--lora-scaled',
      'C:\\My Loras\\style.gguf:0.5',
    ]);
  });

  it('writes only long options, also where the id differs', () => {
    const on = { webui_path: true, slots_endpoint: true, n_gpu_layers_draft: true, cpu_mask: true, mirostat: true };
    expect(args({ webui_path: '/srv/ui', cpu_mask: 'ff' }, on)).toEqual([
      '--n-gpu-layers-draft',
      '99',
      '--path',
      '/srv/ui',
      '--slots',
      '--mirostat',
      '0',
      '--cpu-mask',
      'ff',
    ]);
  });

  it('ignores ids that no record of the list carries', () => {
    expect(args({ ghost: 'x' }, { ghost: true })).toEqual([]);
  });

  it('writes the chat template file for a cli executable too', () => {
    const out = args({ chat_template_file: 't.jinja', host: '0.0.0.0' }, { chat_template_file: true, host: true }, 'llama-mtmd-cli');
    expect(out).toEqual(['--chat-template-file', 't.jinja']);
  });
});

describe('reset and single changes', () => {
  it('asks before switching everything off, and Cancel changes nothing', () => {
    const ok = vi.fn(() => true);
    expect(resetAllFlags(ok)).toEqual({});
    expect(ok).toHaveBeenCalledWith(RESET_CONFIRM_TEXT);
    expect(resetAllFlags(() => false)).toBeNull();
    expect(args(firstValues, resetAllFlags(ok)!)).toEqual([]);
  });

  it('builds new maps for single changes', () => {
    const values = { temp: 0.7 };
    const next = setFlagValue(values, 'temp', 0.2);
    expect(next).toEqual({ temp: 0.2 });
    expect(values).toEqual({ temp: 0.7 });
    const enabled = { temp: true };
    expect(setFlagEnabled(enabled, 'temp', false)).toEqual({ temp: false });
    expect(enabled).toEqual({ temp: true });
  });
});

describe('client values', () => {
  it.each([
    [8080, 8080],
    [9000, 9000],
    ['  +8081', 8081],
    ['-5', -5],
    ['8080.5', 8080],
    [8080.5, 8080],
    ['12ab', 12],
    ['', 8080],
    [0, 8080],
    ['abc', 8080],
    [true, 8080],
    [undefined, 8080],
  ])('reads the port %j as %d', (port, expected) => {
    expect(serverPort(port === undefined ? {} : { port })).toBe(expected);
  });

  it('takes host, key and model from the values whether or not the options are on', () => {
    expect(serverHost({ host: '' })).toBe('127.0.0.1');
    expect(serverHost({ host: '0.0.0.0' })).toBe('0.0.0.0');
    expect(clientValues({ port: 9001, api_key: 'sk-1', model: 'C:\\models/sub\\qwen.gguf' })).toEqual({
      serverHost: '127.0.0.1',
      serverPort: 9001,
      apiKey: 'sk-1',
      activeModelPath: 'C:\\models/sub\\qwen.gguf',
      activeModelName: 'qwen.gguf',
    });
    expect(clientValues({})).toMatchObject({ apiKey: '', activeModelPath: '', activeModelName: null });
    expect(activeModelName('plain.gguf')).toBe('plain.gguf');
  });
});
