import type { SystemInfo } from '../../bridge';
import type { EnabledFlags, FlagValues } from '../../model/types';
import { GPU_AUTO_LAYERS } from './constants';

/**
 * True when the answer names at least one real GPU: an entry with a non-empty
 * name that, lower-cased, holds neither "remote" nor "virtual".
 */
export function namesRealGpu(info: SystemInfo | null | undefined): boolean {
  const gpus: unknown = info?.gpus;
  if (!Array.isArray(gpus)) return false;
  return gpus.some((gpu: unknown) => {
    const name = (gpu as { name?: unknown } | null)?.name;
    if (typeof name !== 'string' || name === '') return false;
    const lower = name.toLowerCase();
    return !lower.includes('remote') && !lower.includes('virtual');
  });
}

/** n_gpu_layers becomes 99 when unset or the number 0; flash_attn "on" when unset, empty or false. */
export function gpuTunedValues(current: FlagValues): FlagValues {
  const layers = current.n_gpu_layers;
  const flash = current.flash_attn;
  const needLayers = layers === undefined || layers === 0;
  const needFlash = flash === undefined || flash === '' || flash === false;
  if (!needLayers && !needFlash) return current;
  return {
    ...current,
    ...(needLayers ? { n_gpu_layers: GPU_AUTO_LAYERS } : {}),
    ...(needFlash ? { flash_attn: 'on' } : {}),
  };
}

/** Both tuned options are switched on, also when the user had switched them off. */
export function gpuTunedEnabled(current: EnabledFlags): EnabledFlags {
  if (current.n_gpu_layers === true && current.flash_attn === true) return current;
  return { ...current, n_gpu_layers: true, flash_attn: true };
}
