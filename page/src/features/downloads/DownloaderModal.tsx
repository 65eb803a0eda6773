import { Check, Download, HardDrive, Lightbulb, X } from 'lucide-react';
import type { MouseEvent } from 'react';
import { apiBridge } from '../../bridge';
import { DialogFrame } from '../../ui/DialogFrame';
import { DialogDismissButton } from '../../ui/DialogButtons';
import { SearchField } from '../../ui/SearchField';
import { MSG_COPY_FAILED } from '../../ui/clipboard';
import type { CopyState } from '../../ui/clipboard';
import { copyStateOf, copyWithMark } from '../../lib/copyWithMark';
import { usePageStore } from '../../lib/pageStore';
import { CURATED_MODELS, searchCurated } from './curatedModels';
import type { CuratedModel } from './curatedModels';
import { downloadsCopyStore, downloadsSearchStore } from './downloadsState';

export interface DownloaderModalProps {
  /** Whether the dialog is shown; while false it draws nothing (its search text and copy mark are kept). */
  isOpen: boolean;
  /** Clears the dialog's switch; called by the corner X and "Done" only (Escape and the backdrop do nothing). */
  onClose: () => void;
}

/** The link goes to the system's opener (the default browser), never into the page's own view. */
function openDownload(event: MouseEvent<HTMLAnchorElement>, url: string): void {
  event.preventDefault();
  apiBridge.openExternal(url).catch(() => false);
}

function ModelCard({ model, copy }: { model: Readonly<CuratedModel>; copy: CopyState }) {
  return (
    <div
      className="flex flex-col gap-3 rounded-lg border border-[color:var(--border-subtle)] p-3 transition-colors hover:border-cyan-500/50 sm:flex-row sm:items-center"
      style={{ backgroundColor: 'var(--bg-card)' }}
      data-testid="curated-row"
    >
      <div className="min-w-0 flex-1">
        <div className="flex flex-wrap items-center gap-1.5">
          <span className="text-sm font-bold text-slate-100" data-testid="curated-name">
            {model.name}
          </span>
          <span className="rounded border border-cyan-500/40 bg-cyan-500/10 px-1.5 py-px text-[10px] font-bold text-cyan-300">
            {model.params}
          </span>
          <span className="rounded border border-slate-500/40 bg-slate-500/10 px-1.5 py-px text-[10px] font-bold text-slate-300">
            {model.quant}
          </span>
          <span className="rounded border border-amber-500/40 bg-amber-500/10 px-1.5 py-px text-[10px] font-bold text-amber-400">
            {model.sizeGB} GB
          </span>
        </div>
        <p className="mt-1 font-sans text-xs leading-relaxed text-slate-400">{model.description}</p>
        <p className="mt-1 truncate font-mono text-[10px] text-slate-400">Repo: {model.repo}</p>
      </div>
      <div className="flex shrink-0 flex-row gap-1.5 sm:flex-col">
        <a
          href={model.url}
          target="_blank"
          rel="noreferrer"
          onClick={(event) => openDownload(event, model.url)}
          className="flex items-center justify-center gap-1.5 rounded bg-gradient-to-r from-cyan-500 to-blue-600 px-3 py-1.5 text-[11px] font-bold text-white hover:brightness-110"
          data-testid="curated-download"
        >
          <Download size={12} aria-hidden />
          Download
        </a>
        <button
          type="button"
          title="Copy direct Hugging Face download link"
          onClick={() => void copyWithMark(downloadsCopyStore, model.filename, model.url)}
          className={`flex items-center justify-center gap-1.5 rounded border px-3 py-1.5 text-[11px] font-bold ${
            copy === 'copied'
              ? 'border-emerald-500/50 bg-emerald-500/15 text-emerald-300'
              : copy === 'failed'
                ? 'border-rose-500/50 bg-rose-500/15 text-rose-300'
                : 'border-white/10 bg-white/5 text-slate-300 hover:text-white'
          }`}
          data-testid="curated-copy"
        >
          {copy === 'copied' ? (
            <Check size={12} aria-hidden />
          ) : copy === 'failed' ? (
            <X size={12} aria-hidden />
          ) : (
            <HardDrive size={12} aria-hidden />
          )}
          {copy === 'copied' ? 'Copied Link' : copy === 'failed' ? MSG_COPY_FAILED : 'Copy URL'}
        </button>
      </div>
    </div>
  );
}

/** A short list of recommended GGUF models with download links. */
export function DownloaderModal({ isOpen, onClose }: DownloaderModalProps) {
  const [search, setSearch] = usePageStore(downloadsSearchStore);
  const [mark] = usePageStore(downloadsCopyStore);
  if (!isOpen) return null;
  const rows = searchCurated(CURATED_MODELS, search);

  return (
    <DialogFrame
      look="band"
      Icon={Download}
      iconBoxClass="border-cyan-500/40 bg-cyan-500/10 text-cyan-400"
      title="Curated GGUF Models Vault"
      subtitle="Verified high-throughput models tuned for optimal GPU quantization and Flash Attention"
      onClose={onClose}
      closeTestId="downloads-x"
      boxClass="max-w-3xl border-cyan-500/40 font-mono"
      testId="downloads-dialog"
      backdropTestId="downloads-backdrop"
      footer={
        <>
          <p className="font-sans text-[11px] text-slate-400" data-testid="downloads-note">
            <Lightbulb size={12} className="mr-1 inline-block align-[-2px] text-amber-300" aria-hidden />
            Save downloaded <code className="font-mono text-slate-300">.gguf</code> files into your{' '}
            <code className="font-mono text-slate-300">Models</code> or <code className="font-mono text-slate-300">Downloads</code> folder.
            The app will auto-detect them as soon as you return to its window.
          </p>
          <DialogDismissButton onClick={onClose} testId="downloads-done">
            Done
          </DialogDismissButton>
        </>
      }
    >
      <div className="px-5 pt-4">
        <SearchField
          value={search}
          onChange={setSearch}
          placeholder="Search models (e.g. Qwen, Llama, DeepSeek, 8B, 14B)..."
          label="Search models"
          testId="downloads-search"
        />
      </div>

      <div className="max-h-[60vh] space-y-2 overflow-y-auto px-5 py-3" data-testid="downloads-list">
        {rows.map((model) => (
          <ModelCard key={model.filename} model={model} copy={copyStateOf(mark, model.filename)} />
        ))}
      </div>
    </DialogFrame>
  );
}
