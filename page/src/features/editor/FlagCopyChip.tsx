import { useCallback, useEffect, useRef, useState } from 'react';
import { Check, Copy, X } from 'lucide-react';
import type { FlagDefinition } from '../../catalogue';
import { FLAG_COPY_FEEDBACK_MS, flagSyntax } from './filterFlags';
import { MSG_COPY_FAILED, writeClipboard } from '../../ui/clipboard';
import type { CopyState } from '../../ui/clipboard';

/** The short and long flag; a click copies them and shows a check mark (or a cross when the clipboard refused) for a moment. */
export function FlagCopyChip({ flag }: { flag: FlagDefinition }) {
  const [copyState, setCopyState] = useState<CopyState>('idle');
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  const copy = useCallback(() => {
    void writeClipboard(flagSyntax(flag)).then((accepted) => {
      setCopyState(accepted ? 'copied' : 'failed');
      clearTimeout(timer.current);
      timer.current = setTimeout(() => setCopyState('idle'), FLAG_COPY_FEEDBACK_MS);
    });
  }, [flag]);

  return (
    <button
      type="button"
      title="Click to copy flag syntax"
      onClick={copy}
      className="flex max-w-full items-center gap-1 truncate rounded border px-1.5 py-0.5 font-mono text-[11px] hover:border-[color:var(--accent-border)]"
      style={{ backgroundColor: 'var(--bg-input)', borderColor: 'var(--border-subtle)', color: 'var(--text-secondary)' }}
      data-testid="flag-chip"
    >
      {flag.short !== undefined && (
        <>
          <span className="font-bold text-cyan-400">{flag.short}</span>
          <span style={{ color: 'var(--text-secondary)' }}>|</span>
        </>
      )}
      <span className="truncate" style={{ color: 'var(--accent)' }}>
        {flag.flag}
      </span>
      {copyState === 'copied' ? (
        <Check size={11} className="shrink-0 text-emerald-400" aria-label="Copied" data-testid="chip-copied" />
      ) : copyState === 'failed' ? (
        <X size={11} className="shrink-0 text-rose-400" aria-label={MSG_COPY_FAILED} data-testid="chip-copy-failed" />
      ) : (
        <Copy size={11} className="shrink-0" aria-hidden />
      )}
    </button>
  );
}
