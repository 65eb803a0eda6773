import type { ReactNode } from 'react';
import type { BinaryAsset, ModelAsset } from '../../bridge';
import { IsolatedName } from '../../ui/IsolatedName';

const ACTION_CLASS = 'shrink-0 rounded border px-2.5 py-1 text-[11px] font-bold transition-colors hover:brightness-110';

function RowFrame({ children, testId }: { children: ReactNode; testId: string }) {
  return (
    <div
      className="flex h-full items-center gap-3 overflow-hidden rounded-lg border px-3 py-2.5 hover:border-amber-500/30"
      style={{ backgroundColor: 'var(--bg-card)', borderColor: 'var(--border-subtle)' }}
      data-testid={testId}
    >
      {children}
    </div>
  );
}

function PathLine({ path }: { path: string }) {
  return <IsolatedName text={path} title={path} className="block truncate font-mono text-[10px] text-slate-400" />;
}

export function ModelRow({ model, onLoad, onDraft }: { model: ModelAsset; onLoad(): void; onDraft(): void }) {
  return (
    <RowFrame testId="vault-row">
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-2">
          <IsolatedName text={model.name} className="truncate text-sm font-semibold text-slate-100" />
          <span className="shrink-0 rounded border border-amber-500/30 bg-amber-500/10 px-1.5 py-px font-mono text-[10px] font-bold text-amber-400">
            {model.sizeGB} GB
          </span>
        </div>
        <PathLine path={model.path} />
      </div>
      <button
        type="button"
        title="Load as primary model (-m / --model)"
        onClick={onLoad}
        className={`${ACTION_CLASS} border-amber-500/40 bg-amber-500 text-black`}
      >
        Load Model (-m)
      </button>
      <button
        type="button"
        title="Load as speculative draft model"
        onClick={onDraft}
        className={`${ACTION_CLASS} text-slate-300`}
        style={{ backgroundColor: 'var(--bg-input-subtle)', borderColor: 'var(--border-medium)' }}
      >
        Draft
      </button>
    </RowFrame>
  );
}

export function BinaryRow({ binary, onSelect }: { binary: BinaryAsset; onSelect(): void }) {
  const server = binary.type === 'server';
  return (
    <RowFrame testId="vault-row">
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-2">
          <IsolatedName text={binary.name} className="truncate font-mono text-sm font-semibold text-slate-100" />
          <span
            className={`shrink-0 rounded border px-1.5 py-px font-mono text-[9px] font-bold ${
              server ? 'border-cyan-500/40 bg-cyan-500/10 text-cyan-400' : 'border-purple-500/40 bg-purple-500/10 text-purple-400'
            }`}
            data-testid="binary-type"
          >
            {String(binary.type).toUpperCase()}
          </span>
          {binary.fromPath === true && (
            <span className="shrink-0 rounded border border-emerald-500/40 bg-emerald-500/10 px-1.5 py-px font-mono text-[9px] font-bold text-emerald-400">
              SYSTEM PATH
            </span>
          )}
        </div>
        <PathLine path={binary.path} />
      </div>
      <button type="button" onClick={onSelect} className={`${ACTION_CLASS} border-cyan-500/40 bg-cyan-500/10 text-cyan-300`}>
        Set Active Executable
      </button>
    </RowFrame>
  );
}

export function ExtraRow({ asset, label, onSelect }: { asset: ModelAsset; label: string; onSelect(): void }) {
  return (
    <RowFrame testId="vault-row">
      <div className="min-w-0 flex-1">
        <IsolatedName text={asset.name} className="block truncate text-sm font-semibold text-slate-100" />
        <PathLine path={asset.path} />
      </div>
      <button type="button" onClick={onSelect} className={`${ACTION_CLASS} border-purple-500/40 bg-purple-500/10 text-purple-300`}>
        {label}
      </button>
    </RowFrame>
  );
}

export function EmptyList({ title, hint }: { title: string; hint?: string }) {
  return (
    <div className="flex flex-col items-center justify-center gap-2 py-12 text-center" data-testid="vault-empty">
      <p className="text-sm font-semibold text-slate-400">{title}</p>
      {hint !== undefined && <p className="max-w-md text-xs text-slate-400">{hint}</p>}
    </div>
  );
}
