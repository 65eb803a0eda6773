import type { ModelAsset, SystemInfo } from '../../bridge';
import { VRAM_FIT_RATIO, VRAM_OVERHEAD_FACTOR } from './constants';

export type VramFitTone = 'green' | 'amber' | 'red';

export interface VramFit {
  label: string;
  tone: VramFitTone;
}

function positive(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : 0;
}

/** A number in its shortest decimal form, without trailing zeros. */
function shown(value: number): string {
  return String(value);
}

/**
 * Whether the chosen model fits the first GPU's video memory. The model is the
 * first scanned model whose path equals `modelPath` exactly; null when either
 * the model size or the GPU's memory is unknown.
 */
export function vramFit(
  modelPath: string,
  models: readonly ModelAsset[] | null | undefined,
  systemInfo: SystemInfo | null | undefined,
): VramFit | null {
  const model = modelPath === '' ? undefined : models?.find((m) => m.path === modelPath);
  const s = positive(model?.sizeGB);
  const gpus = systemInfo?.gpus;
  const v = positive(Array.isArray(gpus) ? gpus[0]?.vramGB : undefined);
  if (s <= 0 || v <= 0) return null;
  // Rounded as the decimal figure it stands for: 17 x 1.15 is 19.55, shown as 19.6, where
  // the binary product (19.549999...) would round down.
  const est = Math.round(Number((s * VRAM_OVERHEAD_FACTOR * 10).toPrecision(12))) / 10;
  if (est <= VRAM_FIT_RATIO * v) return { tone: 'green', label: `100% GPU (~${shown(est)}G / ${shown(v)}G)` };
  if (s <= v) return { tone: 'amber', label: `Tight Fit (~${shown(est)}G / ${shown(v)}G)` };
  return { tone: 'red', label: `Needs RAM Offload (${shown(s)}G > ${shown(v)}G)` };
}
