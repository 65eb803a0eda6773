import { useSyncExternalStore } from 'react';
import type { SystemInfo, SystemInfoSource } from '../../bridge';

const CHIP = 'flex items-center gap-1 rounded border border-slate-800 bg-[#0d1017] px-2 py-0.5 font-mono text-[10px] text-slate-400';

function present(n: number | null | undefined): n is number {
  return typeof n === 'number';
}

/** Processor, memory and first-GPU figures; nothing before the first answer. */
export function SystemChips({ systemInfo }: { systemInfo: SystemInfo | null }) {
  if (!systemInfo) return null;
  const gpu = systemInfo.gpus?.[0];
  return (
    <div className="flex items-center gap-2" data-testid="system-chips">
      <span className={CHIP} data-testid="chip-cpu">
        CPU: <span className="text-slate-200">{systemInfo.cpuCores} Cores</span>
      </span>
      <span className={CHIP} data-testid="chip-ram">
        RAM:{' '}
        <span className="text-slate-200">
          {systemInfo.usedMemGB}GB / {systemInfo.totalMemGB}GB
        </span>
      </span>
      {gpu && gpu.name !== '' && (
        <span className={CHIP} title={`${gpu.name} | Total: ${gpu.vramGB ?? 0}GB`} data-testid="chip-gpu">
          GPU: <span className="max-w-[14rem] truncate text-slate-200">{gpu.name}</span>
          {present(gpu.vramGB) && (
            <span className="ml-1 rounded bg-emerald-500/10 px-1 text-emerald-400" data-testid="chip-gpu-vram">
              {present(gpu.usedVramGB) ? `${gpu.usedVramGB}GB / ${gpu.vramGB}GB` : `${gpu.vramGB}GB VRAM`}
              {present(gpu.gpuUtilPercent) && <span className="ml-1.5">({gpu.gpuUtilPercent}%)</span>}
            </span>
          )}
        </span>
      )}
    </div>
  );
}

/** The chips over the live system answers: only they draw again when the figures change. */
export function LiveSystemChips({ source }: { source: SystemInfoSource }) {
  return <SystemChips systemInfo={useSyncExternalStore(source.subscribe, source.getSnapshot)} />;
}
