import { describe, expect, it } from 'vitest';
import { CATEGORIES, DEFAULT_FLAGS, PRESETS, unknownKind } from './index';
import type { FlagDefinition, FlagValue } from './types';

function countBy(key: (f: FlagDefinition) => string): Record<string, number> {
  const out: Record<string, number> = {};
  for (const f of DEFAULT_FLAGS) out[key(f)] = (out[key(f)] ?? 0) + 1;
  return out;
}

function fitsType(def: FlagDefinition, value: FlagValue): boolean {
  switch (def.type) {
    case 'number':
      return typeof value === 'number' && Number.isFinite(value);
    case 'boolean':
    case 'paired':
      return typeof value === 'boolean';
    case 'enum':
      return typeof value === 'string' && (def.options ?? []).includes(value);
    case 'string':
    case 'file':
    case 'directory':
      return typeof value === 'string';
    default:
      return unknownKind(def.type);
  }
}

describe('option catalogue', () => {
  it('has twelve categories in sidebar order with unique ids', () => {
    expect(CATEGORIES.map((c) => c.id)).toEqual([
      'model',
      'gpu',
      'context',
      'server',
      'sampling',
      'multimodal',
      'speculative',
      'embeddings',
      'templates',
      'performance',
      'logging',
      'custom',
    ]);
    for (const c of CATEGORIES) expect(c.label && c.iconName && c.desc).toBeTruthy();
  });

  it('holds 93 options with unique ids and long flags, known categories and well-formed fields', () => {
    expect(DEFAULT_FLAGS).toHaveLength(93);
    expect(new Set(DEFAULT_FLAGS.map((f) => f.id)).size).toBe(93);
    expect(new Set(DEFAULT_FLAGS.flatMap((f) => [f.flag, ...(f.offFlag ? [f.offFlag] : [])])).size).toBe(93 + 8);
    const categoryIds = new Set(CATEGORIES.map((c) => c.id));
    for (const f of DEFAULT_FLAGS) {
      expect(categoryIds.has(f.category), f.id).toBe(true);
      expect(f.id).toMatch(/^[a-z][a-z0-9_]*$/);
      expect(f.flag).toMatch(/^--[a-z0-9]+(-[a-z0-9]+)*$/);
      if (f.short !== undefined) expect(f.short).toMatch(/^-[^-]/);
      expect(f.description.trim().length, f.id).toBeGreaterThan(0);
      expect(f.description, f.id).not.toMatch(/\n/);
      expect(f.options !== undefined, f.id).toBe(f.type === 'enum');
      expect(f.offFlag !== undefined, f.id).toBe(f.type === 'paired');
      if (f.defaultValue !== undefined) expect(fitsType(f, f.defaultValue), f.id).toBe(true);
      if (f.min !== undefined || f.max !== undefined || f.step !== undefined || f.unit === 'layers') {
        expect(f.type, f.id).toBe('number');
      }
    }
  });

  it('counts options per category and per type', () => {
    expect(countBy((f) => f.category)).toEqual({
      model: 10,
      gpu: 10,
      context: 15,
      server: 17,
      sampling: 18,
      multimodal: 1,
      speculative: 2,
      embeddings: 3,
      templates: 5,
      performance: 6,
      logging: 6,
    });
    expect(countBy((f) => f.type)).toEqual({ number: 38, boolean: 8, paired: 8, string: 17, file: 11, enum: 9, directory: 2 });
  });

  it('gives detailed help to exactly the thirteen marked options', () => {
    const withHelp = DEFAULT_FLAGS.filter((f) => f.detailedHelp !== undefined).map((f) => f.id);
    expect(withHelp).toEqual([
      'model',
      'model_url',
      'hf_repo',
      'hf_file',
      'alias',
      'n_gpu_layers',
      'flash_attn',
      'no_mmap',
      'ctx_size',
      'batch_size',
      'parallel',
      'models_dir',
      'cache_ram',
    ]);
    for (const id of withHelp) {
      expect(DEFAULT_FLAGS.find((f) => f.id === id)!.detailedHelp!.trim().length).toBeGreaterThan(20);
    }
  });

  it('marks server-only and core options', () => {
    // Every option of the server category, and the others that a llama-cli help does
    // not list (held against the real help texts in the help ingest's tests).
    const serverOnly = DEFAULT_FLAGS.filter((f) => f.isServerOnly).map((f) => f.id);
    for (const f of DEFAULT_FLAGS.filter((d) => d.category === 'server')) expect(serverOnly, f.id).toContain(f.id);
    expect(serverOnly.filter((id) => DEFAULT_FLAGS.find((f) => f.id === id)!.category !== 'server')).toEqual([
      'alias',
      'n_gpu_layers_draft',
      'cont_batching',
      'cache_ram',
      'mmproj',
      'model_draft',
      'draft_p_min',
      'embedding',
      'reranking',
      'pooling',
      'perf',
      'warmup',
    ]);
    expect(DEFAULT_FLAGS.filter((f) => f.quickAction).map((f) => f.id)).toEqual([
      'model',
      'n_gpu_layers',
      'flash_attn',
      'ctx_size',
      'cont_batching',
      'host',
      'port',
      'parallel',
      'models_dir',
      'jinja',
      'temp',
      'mmproj',
      'model_draft',
      'embedding',
      'reranking',
      'threads',
    ]);
  });

  it('carries the enum choices and file filters', () => {
    const byId = (id: string) => DEFAULT_FLAGS.find((f) => f.id === id)!;
    expect(byId('mirostat').options).toEqual(['0', '1', '2']);
    expect(byId('mirostat').defaultValue).toBe('0');
    expect(byId('cache_type_v').options).toEqual(['f16', 'q8_0', 'q4_0', 'q4_1', 'iq4_nl', 'q5_0', 'q5_1', 'bf16', 'f32']);
    expect(byId('pooling').options).toEqual(['none', 'mean', 'cls', 'last', 'rank']);
    const filtered = Object.fromEntries(DEFAULT_FLAGS.filter((f) => f.fileFilters).map((f) => [f.id, f.fileFilters]));
    expect(filtered).toEqual({
      model: [{ name: 'GGUF Models', extensions: ['gguf'] }],
      lora: [{ name: 'GGUF LoRA', extensions: ['gguf'] }],
      mmproj: [{ name: 'Projector GGUF', extensions: ['gguf'] }],
      model_draft: [{ name: 'GGUF Models', extensions: ['gguf'] }],
    });
    expect(byId('webui_path').flag).toBe('--path');
    expect(byId('cpu_mask').short).toBe('-C');
  });

  it('has four presets whose keys are known options with fitting values, all enabled', () => {
    expect(PRESETS.map((p) => p.id)).toEqual(['max-gpu', 'low-vram', 'openai-server', 'embeddings-server']);
    for (const p of PRESETS) {
      expect(Object.keys(p.enabledFlags)).toEqual(Object.keys(p.values));
      for (const [id, value] of Object.entries(p.values)) {
        const def = DEFAULT_FLAGS.find((f) => f.id === id);
        expect(def, `${p.id}.${id}`).toBeDefined();
        expect(fitsType(def!, value), `${p.id}.${id}`).toBe(true);
        expect(p.enabledFlags[id]).toBe(true);
      }
    }
  });

  it('is frozen all the way down', () => {
    const flags = DEFAULT_FLAGS as unknown as FlagDefinition[];
    expect(() => {
      (flags as unknown as unknown[]).push({});
    }).toThrow();
    expect(() => {
      (flags[0] as { name: string }).name = 'x';
    }).toThrow();
    expect(() => {
      (flags[0].fileFilters![0].extensions as string[]).push('bin');
    }).toThrow();
    expect(() => {
      (PRESETS[0].values as Record<string, unknown>).temp = 1;
    }).toThrow();
    expect(() => {
      (CATEGORIES[0] as { label: string }).label = 'x';
    }).toThrow();
  });
});
