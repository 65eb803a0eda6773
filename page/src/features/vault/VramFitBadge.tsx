import type { ModelAsset, SystemInfoSource } from '../../bridge';
import { useSystemInfoValue } from '../system';
import { vramFit } from './vramFit';
import type { VramFitTone } from './vramFit';

export interface VramFitBadgeProps {
  /** The `model` option's value, switched on or not; empty when there is none. */
  modelPath: string;
  /** The models of the last scan answer (empty before the first). */
  models: readonly ModelAsset[];
  /** The system answers; the badge alone draws again when they change. */
  systemInfo: SystemInfoSource;
}

const TONE_CLASSES: Record<VramFitTone, string> = {
  green: 'border-emerald-500/40 bg-emerald-500/10 text-emerald-400',
  amber: 'border-amber-500/40 bg-amber-500/10 text-amber-400',
  red: 'border-rose-500/40 bg-rose-500/10 text-rose-400',
};

/** Whether the chosen model fits the first GPU's video memory; draws nothing when that is unknown. */
export function VramFitBadge({ modelPath, models, systemInfo }: VramFitBadgeProps) {
  const fit = vramFit(modelPath, models, useSystemInfoValue(systemInfo));
  if (!fit) return null;
  return (
    <span
      className={`whitespace-nowrap rounded border px-1.5 py-px font-mono text-[9px] font-bold ${TONE_CLASSES[fit.tone]}`}
      data-testid="vram-fit-badge"
      data-tone={fit.tone}
    >
      {fit.label}
    </span>
  );
}
