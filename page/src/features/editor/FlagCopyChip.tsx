import { useCallback, useEffect, useRef, useState } from 'react';
import { Check, Copy } from 'lucide-react';
import type { FlagDefinition } from '../../catalogue';
import { FLAG_COPY_FEEDBACK_MS, flagSyntax } from './filterFlags';
import { writeClipboard } from '../../ui/clipboard';

/** The short and long flag; a click copies them and shows a check mark for a moment. */
export function FlagCopyChip({ flag }: { flag: FlagDefinition }) {
  const [flagCopied, setFlagCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  const copy = useCallback(() => {
    writeClipboard(flagSyntax(flag));
    setFlagCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setFlagCopied(false), FLAG_COPY_FEEDBACK_MS);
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
          <span style={{ color: 'var(--text-muted)' }}>|</span>
        </>
      )}
      <span className="truncate" style={{ color: 'var(--accent)' }}>
        {flag.flag}
      </span>
      {flagCopied ? (
        <Check size={11} className="shrink-0 text-emerald-400" aria-label="Copied" data-testid="chip-copied" />
      ) : (
        <Copy size={11} className="shrink-0" aria-hidden />
      )}
    </button>
  );
}
