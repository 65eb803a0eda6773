// A small built-in option list for jsdom tests that are not about the whole grid: jsdom
// takes seconds to draw every card of the full catalogue, and a busy machine makes that
// many times longer. A test file swaps it in for the real list with
//
//   vi.mock('<path to src>/catalogue/flags', async (importOriginal) =>
//     (await import('<path to src>/test/smallCatalogue')).smallFlagsModule(await importOriginal()));
//
// and a test about the whole grid calls useWholeCatalogue() before it mounts.
import { onTestFinished } from 'vitest';
import type { FlagDefinition } from '../catalogue';

/**
 * The options kept: at least one of every editor kind (file, directory, string, secret,
 * number with and without a slider, enum, boolean, paired) and the ones the page itself names
 * (GPU tuning, host and port for the playground, the first preset's context size).
 */
export const SMALL_CATALOGUE_IDS: readonly string[] = Object.freeze([
  'model',
  'hf_repo',
  'hf_token',
  'alias',
  'n_gpu_layers',
  'split_mode',
  'flash_attn',
  'mlock',
  'cache_ram',
  'cpu_strict',
  'jinja',
  'ctx_size',
  'yarn_ext_factor',
  'host',
  'port',
  'api_key',
  'models_dir',
  'temp',
]);

let whole = false;

/** The built-in list is the whole one until the current test ends. */
export function useWholeCatalogue(): void {
  whole = true;
  onTestFinished(() => {
    whole = false;
  });
}

/**
 * The flags module with DEFAULT_FLAGS read anew at each use: the small list unless the
 * current test asked for the whole one. A kept option that the real list lacks is an error,
 * so a renamed option cannot thin the small list unnoticed.
 */
export function smallFlagsModule<M extends { DEFAULT_FLAGS: readonly FlagDefinition[] }>(actual: M): M {
  const all = actual.DEFAULT_FLAGS;
  const missing = SMALL_CATALOGUE_IDS.filter((id) => !all.some((f) => f.id === id));
  if (missing.length > 0) throw new Error(`The small catalogue names options the catalogue lacks: ${missing.join(', ')}`);
  const kept = new Set(SMALL_CATALOGUE_IDS);
  const small = Object.freeze(all.filter((f) => kept.has(f.id)));
  return {
    ...actual,
    get DEFAULT_FLAGS() {
      return whole ? all : small;
    },
  };
}
