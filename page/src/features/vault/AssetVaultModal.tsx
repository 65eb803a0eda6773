import { RefreshCw, ScanSearch } from 'lucide-react';
import type { ReactNode } from 'react';
import type { ScanResult } from '../../bridge';
import { filterAssets, totalAssets, VAULT_TABS } from './filterAssets';
import type { VaultTab } from './filterAssets';
import { DialogFrame } from '../../ui/DialogFrame';
import { DialogDismissButton } from '../../ui/DialogButtons';
import { SearchField } from '../../ui/SearchField';
import { useEscapeKey } from '../../ui/useEscapeKey';
import { usePageStore } from '../../lib/pageStore';
import { SCAN_WAITING_TITLE } from './constants';
import type { AssetsApi } from './useAssets';
import { BinaryRow, EmptyList, ExtraRow, ModelRow } from './VaultRows';
import { vaultFilterStore, vaultTabStore } from './vaultState';
import { VaultList } from './VaultList';
import { ScannedFolders } from './ScannedFolders';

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
export function AssetVaultModal({ isOpen, onClose, assets: api, customFolders }: AssetVaultModalProps) {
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
  const resetKey = `${tab}\n${filter}`;
  if (tab === 'models') {
    body = (
      <VaultList
        items={filterAssets(list(result.models), filter)}
        resetKey={resetKey}
        empty={
          <EmptyList
            title="No GGUF models discovered yet"
            hint='Click "+ Add Folder to Scan" to point to your model storage (e.g. LM Studio, Ollama, Hugging Face, or custom drive).'
          />
        }
        renderRow={(m) => (
          <ModelRow
            model={m}
            onLoad={after(() => api.selectDiscoveredModel(m, 'model'))}
            onDraft={after(() => api.selectDiscoveredModel(m, 'model_draft'))}
          />
        )}
      />
    );
  } else if (tab === 'binaries') {
    body = (
      <VaultList
        items={filterAssets(list(result.binaries), filter)}
        resetKey={resetKey}
        empty={
          <EmptyList
            title="No llama binaries discovered in standard paths"
            hint='Use Browse in the top bar or click "+ Add Folder to Scan" to select your llama.cpp build folder.'
          />
        }
        renderRow={(b) => <BinaryRow binary={b} onSelect={after(() => api.selectDiscoveredBinary(b))} />}
      />
    );
  } else {
    const projectors = tab === 'projectors';
    body = (
      <VaultList
        items={filterAssets(list(projectors ? result.projectors : result.loras), filter)}
        resetKey={resetKey}
        empty={
          <EmptyList title={projectors ? 'No multimodal projector files (mmproj-*.gguf) detected' : 'No LoRA adapter files detected'} />
        }
        renderRow={(a) => (
          <ExtraRow
            asset={a}
            label={projectors ? 'Set as --mmproj' : 'Set as --lora'}
            onSelect={after(() => api.selectDiscoveredModel(a, projectors ? 'mmproj' : 'lora'))}
          />
        )}
      />
    );
  }

  return (
    <DialogFrame
      look="band"
      Icon={ScanSearch}
      iconSize={20}
      iconBoxClass="border-amber-500/40 bg-amber-500/10 text-amber-500"
      title="Local Asset Vault & Auto-Discovery"
      titleSize="text-base"
      titleExtra={
        <span
          className="rounded border border-amber-500/40 bg-amber-500/10 px-1.5 py-px font-mono text-[10px] font-bold text-amber-400"
          data-testid="vault-total"
        >
          {totalAssets(api.assets)} FOUND
        </span>
      }
      subtitle="Auto-scans your local system for llama.cpp binaries, GGUF weights, and vision projectors"
      headerActions={
        <button
          type="button"
          onClick={() => api.runScan()}
          disabled={api.isScanning}
          title={api.isWaiting ? SCAN_WAITING_TITLE : undefined}
          className="flex shrink-0 items-center gap-1.5 rounded border px-3 py-1.5 text-xs font-bold text-slate-200 hover:text-white disabled:cursor-not-allowed disabled:opacity-60"
          style={{ backgroundColor: 'var(--bg-card)', borderColor: 'var(--border-medium)' }}
          data-testid="vault-rescan"
        >
          <RefreshCw size={13} aria-hidden className={api.isScanning && !api.isWaiting ? 'animate-spin' : undefined} />
          {api.isWaiting ? 'Waiting to scan...' : api.isScanning ? 'Scanning PC...' : 'Rescan System'}
        </button>
      }
      onClose={onClose}
      closeTestId="vault-x"
      boxClass="noir-panel h-[40rem] max-h-full max-w-4xl"
      boxStyle={{ borderColor: 'var(--border-medium)' }}
      testId="asset-vault"
      backdropTestId="vault-backdrop"
      footer={
        <>
          <ScannedFolders customFolders={customFolders} />
          <DialogDismissButton onClick={onClose} testId="vault-close">
            Close Vault
          </DialogDismissButton>
        </>
      }
    >
      <div className="flex items-center gap-2 px-5 pt-4">
        <SearchField
          value={filter}
          onChange={setFilter}
          placeholder="Filter detected models, weights, or binaries..."
          label="Filter detected files"
          testId="vault-filter"
          className="flex-1"
        />
        <button
          type="button"
          onClick={() => api.addScanFolder()}
          className="shrink-0 rounded border border-amber-500/40 bg-amber-500/10 px-3 py-1.5 text-xs font-bold text-amber-400 hover:bg-amber-500/20"
          data-testid="vault-add-folder"
        >
          + Add Folder to Scan
        </button>
      </div>

      {api.assets?.notice ? (
        <p role="status" className="px-5 pt-2 text-[11px] text-amber-400" data-testid="vault-scan-notice">
          <bdi>{api.assets.notice}</bdi>
        </p>
      ) : null}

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
                active ? 'border-[color:var(--accent)] font-bold text-amber-400' : 'border-transparent text-slate-400 hover:text-slate-200'
              }`}
              data-testid={`vault-tab-${id}`}
            >
              {TAB_LABELS[id]} ({list<unknown>(result[id]).length})
            </button>
          );
        })}
      </nav>

      {body}
    </DialogFrame>
  );
}
