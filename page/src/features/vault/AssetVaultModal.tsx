import { RefreshCw, ScanSearch, Search, X } from 'lucide-react';
import type { ReactNode } from 'react';
import type { ScanResult } from '../../bridge';
import { filterAssets, totalAssets, VAULT_TABS } from './filterAssets';
import type { VaultTab } from './filterAssets';
import { ModalBackdrop } from '../../ui/ModalBackdrop';
import { useEscapeKey } from '../../ui/useEscapeKey';
import { usePageStore } from './pageStore';
import type { AssetsApi } from './useAssets';
import { BinaryRow, EmptyList, ExtraRow, ModelRow } from './VaultRows';
import { vaultFilterStore, vaultTabStore } from './vaultState';

export interface AssetVaultModalProps {
  /** Whether the vault is shown; while false it draws nothing. */
  isOpen: boolean;
  /** Clears the vault's switch (close cross, "Close Vault", Escape, and after every row action). */
  onClose: () => void;
  /** The scan state and actions of useAssets. */
  assets: AssetsApi;
  /** The user's added scan folders (handed on, not shown). */
  customFolders: readonly string[];
}

const TAB_LABELS: Record<VaultTab, string> = {
  models: 'GGUF Models',
  binaries: 'Llama Binaries',
  projectors: 'Vision Projectors',
  loras: 'LoRA Adapters',
};

const EMPTY_RESULT: ScanResult = { binaries: [], models: [], projectors: [], loras: [] };

/** The found executables, models, projectors and LoRA adapters in four filtered tabs. */
export function AssetVaultModal({ isOpen, onClose, assets: api }: AssetVaultModalProps) {
  const [tab, setTab] = usePageStore(vaultTabStore);
  const [filter, setFilter] = usePageStore(vaultFilterStore);
  useEscapeKey(isOpen, onClose);
  if (!isOpen) return null;

  const result = api.assets ?? EMPTY_RESULT;
  const list = <T,>(items: readonly T[] | undefined): readonly T[] => (Array.isArray(items) ? items : []);
  const after = (action: () => void) => () => {
    action();
    onClose();
  };

  let body: ReactNode;
  if (tab === 'models') {
    const rows = filterAssets(list(result.models), filter);
    body =
      rows.length === 0 ? (
        <EmptyList
          title="No GGUF models discovered yet"
          hint='Click "+ Add Folder to Scan" to point to your model storage (e.g. LM Studio, Ollama, Hugging Face, or custom drive).'
        />
      ) : (
        rows.map((m, i) => (
          <ModelRow
            key={`${m.path}#${i}`}
            model={m}
            onLoad={after(() => api.selectDiscoveredModel(m, 'model'))}
            onDraft={after(() => api.selectDiscoveredModel(m, 'model_draft'))}
          />
        ))
      );
  } else if (tab === 'binaries') {
    const rows = filterAssets(list(result.binaries), filter);
    body =
      rows.length === 0 ? (
        <EmptyList
          title="No llama binaries discovered in standard paths"
          hint='Use Browse in the top bar or click "+ Add Folder to Scan" to select your llama.cpp build folder.'
        />
      ) : (
        rows.map((b, i) => <BinaryRow key={`${b.path}#${i}`} binary={b} onSelect={after(() => api.selectDiscoveredBinary(b))} />)
      );
  } else {
    const projectors = tab === 'projectors';
    const rows = filterAssets(list(projectors ? result.projectors : result.loras), filter);
    body =
      rows.length === 0 ? (
        <EmptyList
          title={projectors ? 'No multimodal projector files (mmproj-*.gguf) detected' : 'No LoRA adapter files detected'}
        />
      ) : (
        rows.map((a, i) => (
          <ExtraRow
            key={`${a.path}#${i}`}
            asset={a}
            label={projectors ? 'Set as --mmproj' : 'Set as --lora'}
            onSelect={after(() => api.selectDiscoveredModel(a, projectors ? 'mmproj' : 'lora'))}
          />
        ))
      );
  }

  return (
    <ModalBackdrop testId="vault-backdrop">
      <div
        role="dialog"
        aria-modal="true"
        aria-label="Local Asset Vault & Auto-Discovery"
        className="noir-panel flex h-[40rem] max-h-full w-full max-w-4xl flex-col overflow-hidden rounded-xl border shadow-2xl"
        style={{ backgroundColor: 'var(--bg-panel)', borderColor: 'var(--border-medium)' }}
        data-testid="asset-vault"
      >
        <header
          className="flex items-start gap-3 border-b px-5 py-4"
          style={{ backgroundColor: 'var(--bg-root)', borderColor: 'var(--border-subtle)' }}
        >
          <div className="rounded-lg border border-amber-500/40 bg-amber-500/10 p-2 text-amber-500">
            <ScanSearch size={20} aria-hidden />
          </div>
          <div className="min-w-0 flex-1">
            <div className="flex items-center gap-2">
              <h2 className="text-base font-bold text-slate-100">Local Asset Vault &amp; Auto-Discovery</h2>
              <span
                className="rounded border border-amber-500/40 bg-amber-500/10 px-1.5 py-px font-mono text-[10px] font-bold text-amber-400"
                data-testid="vault-total"
              >
                {totalAssets(api.assets)} FOUND
              </span>
            </div>
            <p className="mt-0.5 text-xs text-slate-400">
              Auto-scans your local system for llama.cpp binaries, GGUF weights, and vision projectors
            </p>
          </div>
          <button
            type="button"
            onClick={() => api.runScan()}
            disabled={api.isScanning}
            className="flex shrink-0 items-center gap-1.5 rounded border px-3 py-1.5 text-xs font-bold text-slate-200 hover:text-white disabled:cursor-not-allowed disabled:opacity-60"
            style={{ backgroundColor: 'var(--bg-card)', borderColor: 'var(--border-medium)' }}
            data-testid="vault-rescan"
          >
            <RefreshCw size={13} aria-hidden className={api.isScanning ? 'animate-spin' : undefined} />
            {api.isScanning ? 'Scanning PC...' : 'Rescan System'}
          </button>
          <button type="button" onClick={onClose} aria-label="Close" className="p-1 text-slate-400 hover:text-white" data-testid="vault-x">
            <X size={18} aria-hidden />
          </button>
        </header>

        <div className="flex items-center gap-2 px-5 pt-4">
          <div
            className="flex flex-1 items-center gap-2 rounded border px-2.5"
            style={{ backgroundColor: 'var(--bg-input)', borderColor: 'var(--border-subtle)' }}
          >
            <Search size={14} className="shrink-0 text-slate-500" aria-hidden />
            <input
              type="text"
              value={filter}
              onChange={(e) => setFilter(e.target.value)}
              placeholder="Filter detected models, weights, or binaries..."
              className="w-full bg-transparent py-1.5 text-xs text-slate-100 outline-none placeholder:text-slate-600"
              data-testid="vault-filter"
            />
          </div>
          <button
            type="button"
            onClick={() => api.addScanFolder()}
            className="shrink-0 rounded border border-amber-500/40 bg-amber-500/10 px-3 py-1.5 text-xs font-bold text-amber-400 hover:bg-amber-500/20"
            data-testid="vault-add-folder"
          >
            + Add Folder to Scan
          </button>
        </div>

        <nav className="flex gap-1 border-b px-5 pt-3" style={{ borderColor: 'var(--border-subtle)' }}>
          {VAULT_TABS.map((id) => {
            const active = id === tab;
            return (
              <button
                key={id}
                type="button"
                onClick={() => setTab(id)}
                aria-pressed={active}
                className={`-mb-px rounded-t border-b-2 px-3 py-2 text-xs ${
                  active ? 'border-amber-500 font-bold text-amber-400' : 'border-transparent text-slate-400 hover:text-slate-200'
                }`}
                data-testid={`vault-tab-${id}`}
              >
                {TAB_LABELS[id]} ({list<unknown>(result[id]).length})
              </button>
            );
          })}
        </nav>

        <div className="min-h-[12rem] flex-1 space-y-1.5 overflow-y-auto px-5 py-3" data-testid="vault-list">
          {body}
        </div>

        <footer
          className="flex items-center gap-3 border-t px-5 py-3"
          style={{ backgroundColor: 'var(--bg-root)', borderColor: 'var(--border-subtle)' }}
        >
          <p className="min-w-0 flex-1 truncate text-[11px] text-slate-500">
            <span className="font-semibold text-slate-400">Scanned folders:</span>{' '}
            <span className="font-mono">Downloads, Models, Ollama, LM Studio, HuggingFace, WinGet</span>
          </p>
          <button
            type="button"
            onClick={onClose}
            className="shrink-0 rounded border px-4 py-1.5 text-xs font-bold text-slate-200 hover:text-white"
            style={{ backgroundColor: 'var(--bg-card)', borderColor: 'var(--border-medium)' }}
            data-testid="vault-close"
          >
            Close Vault
          </button>
        </footer>
      </div>
    </ModalBackdrop>
  );
}
