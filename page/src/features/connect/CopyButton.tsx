import { Check, Copy, X } from 'lucide-react';
import { MSG_COPY_FAILED } from '../../ui/clipboard';
import type { CopyState } from '../../ui/clipboard';

const STATE_CLASS: Record<CopyState, string> = {
  idle: 'border-white/10 bg-white/5 text-slate-300 hover:border-emerald-500/40 hover:text-emerald-300',
  copied: 'border-emerald-500/50 bg-emerald-500/15 text-emerald-300',
  failed: 'border-rose-500/50 bg-rose-500/15 text-rose-300',
};

export function CopyButton({ label, state, onCopy, testId }: { label: string; state: CopyState; onCopy(): void; testId: string }) {
  const Icon = state === 'copied' ? Check : state === 'failed' ? X : Copy;
  return (
    <button
      type="button"
      onClick={onCopy}
      className={`flex shrink-0 items-center gap-1.5 rounded border px-2.5 py-1 text-[11px] font-bold transition-colors ${STATE_CLASS[state]}`}
      data-testid={testId}
    >
      <Icon size={12} aria-hidden />
      {state === 'copied' ? 'Copied' : state === 'failed' ? MSG_COPY_FAILED : label}
    </button>
  );
}
