import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Check, ChevronDown, ChevronUp, Copy, Download, FileCode, Save, SquareTerminal, Terminal } from 'lucide-react';
import type { LucideIcon } from 'lucide-react';
import type { ExportKind } from '../../export';
import { buildCommandArgs } from '../../model/commandArgs';
import { COPY_FEEDBACK_MS } from '../../model/constants';
import type { EnabledFlags, FlagList, FlagValues } from '../../model/types';
import { displayArgs, displayBinary, formatCommandLine } from './formatCommandLine';
import { writeClipboard } from '../../ui/clipboard';

export interface CommandBarProps {
  binaryPath: string;
  flags: FlagList;
  flagValues: FlagValues;
  enabledFlags: EnabledFlags;
  onExportScript: (kind: ExportKind) => void | Promise<void>;
  isVisible: boolean;
  onToggleVisible: () => void;
}

interface ExportButton {
  kind: ExportKind;
  label: string;
  title: string;
  Icon: LucideIcon;
  accent?: boolean;
}

const EXPORT_BUTTONS: readonly ExportButton[] = [
  { kind: 'bat', label: '.BAT', title: 'Export as Windows .BAT', Icon: Download, accent: true },
  { kind: 'sh', label: '.SH', title: 'Export as Linux / Bash .SH', Icon: SquareTerminal },
  { kind: 'ps1', label: '.PS1', title: 'Export as PowerShell .PS1', Icon: FileCode },
  { kind: 'json', label: 'JSON', title: 'Save Profile', Icon: Save },
];

/** The live command line along the bottom of the window, with copy and export. */
export function CommandBar({
  binaryPath,
  flags,
  flagValues,
  enabledFlags,
  onExportScript,
  isVisible,
  onToggleVisible,
}: CommandBarProps) {
  const args = useMemo(
    () => buildCommandArgs(flags, flagValues, enabledFlags, binaryPath),
    [flags, flagValues, enabledFlags, binaryPath],
  );
  const line = useMemo(() => formatCommandLine(binaryPath, args), [binaryPath, args]);
  const shownArgs = useMemo(() => displayArgs(args), [args]);
  const activeCount = useMemo(() => Object.values(enabledFlags).filter((on) => on === true).length, [enabledFlags]);

  const [commandCopied, setCommandCopied] = useState(false);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(copiedTimer.current), []);

  const copyCommand = useCallback(() => {
    writeClipboard(line);
    setCommandCopied(true);
    clearTimeout(copiedTimer.current);
    copiedTimer.current = setTimeout(() => setCommandCopied(false), COPY_FEEDBACK_MS);
  }, [line]);

  const runExport = useCallback(
    (kind: ExportKind) => {
      Promise.resolve(onExportScript(kind)).catch((error: unknown) => console.error(`Export ${kind} failed:`, error));
    },
    [onExportScript],
  );

  return (
    <section
      className="flex shrink-0 flex-col border-t"
      style={{ backgroundColor: 'var(--bg-root)', borderColor: 'var(--border-subtle)' }}
      aria-label="Live command preview"
    >
      <div
        className="flex items-center justify-between gap-3 border-b px-4 py-2"
        style={{ backgroundColor: 'var(--bg-panel)', borderColor: 'var(--border-subtle)' }}
      >
        <button
          type="button"
          onClick={onToggleVisible}
          aria-expanded={isVisible}
          className="flex items-center gap-2 text-xs text-slate-300 hover:text-white"
          data-testid="commandbar-toggle"
        >
          <Terminal size={14} style={{ color: 'var(--accent)' }} aria-hidden />
          <span className="font-bold tracking-wider">LIVE COMMAND PREVIEW</span>
          <span
            className="rounded border px-1.5 py-0.5 font-mono text-[10px]"
            style={{ backgroundColor: 'var(--accent-bg)', borderColor: 'var(--accent-border)', color: 'var(--accent)' }}
            data-testid="commandbar-count"
          >
            {activeCount} active flags
          </span>
          {isVisible ? (
            <ChevronDown size={14} aria-label="Hide command box" data-testid="chevron-down" />
          ) : (
            <ChevronUp size={14} aria-label="Show command box" data-testid="chevron-up" />
          )}
        </button>

        <div className="flex items-center gap-1.5">
          <button
            type="button"
            onClick={copyCommand}
            className="flex items-center gap-1.5 rounded px-3 py-1 text-xs font-bold transition-opacity hover:opacity-90"
            style={{ backgroundColor: 'var(--accent)', color: 'var(--accent-contrast)' }}
            data-testid="commandbar-copy"
          >
            {commandCopied ? <Check size={13} aria-hidden /> : <Copy size={13} aria-hidden />}
            {commandCopied ? 'Copied!' : 'Copy Command'}
          </button>
          {EXPORT_BUTTONS.map(({ kind, label, title, Icon, accent }) => (
            <button
              key={kind}
              type="button"
              title={title}
              onClick={() => runExport(kind)}
              className="flex items-center gap-1 rounded border px-2 py-1 font-mono text-[11px] font-semibold text-slate-300 hover:text-white"
              style={{ backgroundColor: 'var(--bg-card)', borderColor: 'var(--border-subtle)' }}
              data-testid={`commandbar-export-${kind}`}
            >
              <Icon size={12} aria-hidden style={accent ? { color: 'var(--accent)' } : undefined} />
              {label}
            </button>
          ))}
        </div>
      </div>

      {isVisible && (
        <div className="px-4 py-2" style={{ backgroundColor: 'var(--bg-root)' }}>
          <div
            role="button"
            tabIndex={0}
            title="Click to copy full command line"
            onClick={copyCommand}
            onKeyDown={(event) => {
              if (event.key === 'Enter' || event.key === ' ') {
                event.preventDefault();
                copyCommand();
              }
            }}
            className="max-h-28 cursor-pointer overflow-y-auto whitespace-pre-wrap break-all rounded border px-3 py-2 font-mono text-xs leading-relaxed"
            style={{ backgroundColor: 'var(--bg-input)', borderColor: 'var(--border-subtle)', color: 'var(--text-primary)' }}
            data-testid="commandbar-box"
          >
            <span className="select-none font-bold" style={{ color: 'var(--accent)' }} aria-hidden data-testid="commandbar-prompt">
              {'❯ '}
            </span>
            <span className="font-bold text-cyan-400" data-testid="commandbar-binary">
              {displayBinary(binaryPath)}
            </span>{' '}
            {shownArgs.map((arg, i) =>
              arg.kind === 'flag' ? (
                <span key={i}>
                  <span className="font-semibold" style={{ color: 'var(--accent)' }} data-kind="flag">
                    {arg.text}
                  </span>{' '}
                </span>
              ) : (
                <span key={i}>
                  <span
                    className="rounded border border-white/10 bg-white/5 px-1 text-slate-200"
                    data-kind="value"
                    data-masked={arg.masked ? 'true' : undefined}
                  >
                    {arg.text}
                  </span>{' '}
                </span>
              ),
            )}
          </div>
        </div>
      )}
    </section>
  );
}
