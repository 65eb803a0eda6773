import { Check, Copy } from 'lucide-react';

export function CopyButton({ label, copied, onCopy, testId }: { label: string; copied: boolean; onCopy(): void; testId: string }) {
  return (
    <button
      type="button"
      onClick={onCopy}
      className={`flex shrink-0 items-center gap-1.5 rounded border px-2.5 py-1 text-[11px] font-bold transition-colors ${
        copied
          ? 'border-emerald-500/50 bg-emerald-500/15 text-emerald-300'
          : 'border-white/10 bg-white/5 text-slate-300 hover:border-emerald-500/40 hover:text-emerald-300'
      }`}
      data-testid={testId}
    >
      {copied ? <Check size={12} aria-hidden /> : <Copy size={12} aria-hidden />}
      {copied ? 'Copied' : label}
    </button>
  );
}
