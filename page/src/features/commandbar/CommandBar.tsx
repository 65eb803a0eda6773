import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Check, ChevronDown, ChevronUp, Copy, Download, FileCode, Save, SquareTerminal, Terminal, X } from 'lucide-react';
import type { LucideIcon } from 'lucide-react';
import type { ExportKind } from '../../export';
import { ScriptBuildError } from '../../export/quoting';
import { buildCommandArgs } from '../../model/commandArgs';
import { COPY_FEEDBACK_MS } from '../../model/constants';
import type { EnabledFlags, FlagList, FlagValues } from '../../model/types';
import { copyCommandLine, displayArgs, displayBinary } from './formatCommandLine';
import type { HostKind } from './formatCommandLine';
import { MSG_COPY_FAILED, writeClipboard } from '../../ui/clipboard';
import { IsolatedName } from '../../ui/IsolatedName';
import { revealDirectionControls } from '../../lib/bidi';
import type { CopyState } from '../../ui/clipboard';

export interface CommandBarProps {
  binaryPath: string;
  flags: FlagList;
  flagValues: FlagValues;
  enabledFlags: EnabledFlags;
  onExportScript: (kind: ExportKind) => void | Promise<void>;
  isVisible: boolean;
  onToggleVisible: () => void;
  /** The shell a copied line is meant for; the host's kind ("posix" when not given). */
  hostKind?: HostKind;
}

interface ExportButton {
  kind: ExportKind;
  label: string;
  title: string;
  Icon: LucideIcon;
  accent?: boolean;
}

const BAT: ExportButton = { kind: 'bat', label: '.BAT', title: 'Export as Windows .BAT', Icon: Download };
const SH: ExportButton = { kind: 'sh', label: '.SH', title: 'Export as Linux / Bash .SH', Icon: SquareTerminal };
const PS1: ExportButton = { kind: 'ps1', label: '.PS1', title: 'Export as PowerShell .PS1', Icon: FileCode };
const JSON_PROFILE: ExportButton = { kind: 'json', label: 'JSON', title: 'Save Profile', Icon: Save };

/** The export buttons by the host's system: its own script first, drawn as the primary one. */
export const EXPORT_BUTTONS: Readonly<Record<HostKind, readonly ExportButton[]>> = {
  windows: [{ ...BAT, accent: true }, SH, PS1, JSON_PROFILE],
  posix: [{ ...SH, accent: true }, BAT, PS1, JSON_PROFILE],
};

/**
 * One word of the drawn line (the binary, an option, a value): the line breaks between
 * words, never inside one, unless a word is longer than a whole line (a long path).
 */
const WORD = 'inline-block max-w-full align-top [overflow-wrap:anywhere]';

/** The live command line along the bottom of the window, with copy and export. */
export function CommandBar({
  binaryPath,
  flags,
  flagValues,
  enabledFlags,
  onExportScript,
  isVisible,
  onToggleVisible,
  hostKind = 'posix',
}: CommandBarProps) {
  const args = useMemo(() => buildCommandArgs(flags, flagValues, enabledFlags, binaryPath), [flags, flagValues, enabledFlags, binaryPath]);
  const shownArgs = useMemo(() => displayArgs(args), [args]);
  const activeCount = useMemo(() => Object.values(enabledFlags).filter((on) => on === true).length, [enabledFlags]);

  const [copyState, setCopyState] = useState<CopyState>('idle');
  // Why the line could not be copied, when the reason is known.
  const [copyProblem, setCopyProblem] = useState<string | null>(null);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(copiedTimer.current), []);

  const copyCommand = useCallback(() => {
    let written: Promise<boolean>;
    let problem: string | null = null;
    try {
      written = writeClipboard(copyCommandLine(binaryPath, args, hostKind));
    } catch (error) {
      if (!(error instanceof ScriptBuildError)) throw error;
      problem = error.message;
      written = Promise.resolve(false);
    }
    void written.then((accepted) => {
      setCopyState(accepted ? 'copied' : 'failed');
      setCopyProblem(accepted ? null : problem);
      clearTimeout(copiedTimer.current);
      copiedTimer.current = setTimeout(() => setCopyState('idle'), COPY_FEEDBACK_MS);
    });
  }, [binaryPath, args, hostKind]);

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
            title={copyState === 'failed' && copyProblem !== null ? copyProblem : undefined}
            className="flex items-center gap-1.5 rounded px-3 py-1 text-xs font-bold transition-opacity hover:opacity-90"
            style={{ backgroundColor: 'var(--accent)', color: 'var(--accent-contrast)' }}
            data-testid="commandbar-copy"
          >
            {copyState === 'copied' ? (
              <Check size={13} aria-hidden />
            ) : copyState === 'failed' ? (
              <X size={13} aria-hidden />
            ) : (
              <Copy size={13} aria-hidden />
            )}
            {copyState === 'copied' ? 'Copied!' : copyState === 'failed' ? MSG_COPY_FAILED : 'Copy Command'}
          </button>
          {EXPORT_BUTTONS[hostKind].map(({ kind, label, title, Icon, accent }) => (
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
            onClick={(event) => {
              // A drag that selected part of the line is a selection, not a copy.
              const selection = window.getSelection();
              if (selection && !selection.isCollapsed && event.currentTarget.contains(selection.anchorNode)) return;
              copyCommand();
            }}
            onKeyDown={(event) => {
              if (event.key === 'Enter' || event.key === ' ') {
                event.preventDefault();
                copyCommand();
              }
            }}
            className="max-h-28 cursor-pointer select-text overflow-y-auto whitespace-pre-wrap rounded border px-3 py-2 font-mono text-xs leading-relaxed"
            style={{ backgroundColor: 'var(--bg-input)', borderColor: 'var(--border-subtle)', color: 'var(--text-primary)' }}
            data-testid="commandbar-box"
          >
            <span className="select-none font-bold" style={{ color: 'var(--accent)' }} aria-hidden data-testid="commandbar-prompt">
              {'❯ '}
            </span>
            <IsolatedName text={displayBinary(binaryPath)} className={`${WORD} font-bold text-cyan-400`} testId="commandbar-binary" />{' '}
            {shownArgs.map((arg, i) =>
              arg.kind === 'flag' ? (
                <span key={i}>
                  <span className={`${WORD} font-semibold`} style={{ color: 'var(--accent)' }} data-kind="flag">
                    {arg.text}
                  </span>{' '}
                </span>
              ) : (
                <span key={i}>
                  {/* Values are paths and names: isolated, their direction controls shown. */}
                  <bdi
                    className={`${WORD} rounded border border-white/10 bg-white/5 px-1 text-slate-200`}
                    data-kind="value"
                    data-masked={arg.masked ? 'true' : undefined}
                  >
                    {revealDirectionControls(arg.text)}
                  </bdi>{' '}
                </span>
              ),
            )}
          </div>
        </div>
      )}
    </section>
  );
}
