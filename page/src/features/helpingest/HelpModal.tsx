import { useCallback, useState } from 'react';
import { AlertCircle, CircleCheckBig, FileSearch, Sparkles, Terminal } from 'lucide-react';
import { apiBridge, errorText } from '../../bridge';
import type { HelpResult } from '../../bridge';
import type { FlagDefinition } from '../../catalogue';
import { DialogFrame } from '../../ui/DialogFrame';
import { AccentButton, DialogCancelButton } from '../../ui/DialogButtons';
import { useEscapeKey } from '../../ui/useEscapeKey';
import { parseHelpText } from './parseHelpText';
import { isBlankText } from '../../lib/text';
import { revealDirectionControls } from '../../lib/bidi';
import { IsolatedName } from '../../ui/IsolatedName';

export interface IngestStatus {
  type: 'success' | 'error';
  text: string;
}

export interface HelpModalProps {
  isOpen: boolean;
  onClose(): void;
  /** The chosen executable; empty when none is chosen. */
  binaryPath: string;
  /** Merges the parsed records into the live option list; answers why not when it cannot. */
  onImportFlags(parsed: FlagDefinition[]): string | undefined;
  /** Runs the executable with `--help`; the bridge's by default. */
  extractHelp?: (binaryPath: string) => Promise<HelpResult>;
}

const PASTE_PLACEHOLDER = [
  'usage: llama-server [options]',
  '',
  'options:',
  '  -h, --help            show this help message and exit',
  '  -m, --model FNAME     model path (default: )',
  '  -c, --ctx-size N      size of the prompt context...',
].join('\n');

const bridgeExtractHelp = (binaryPath: string) => apiBridge.extractHelp(binaryPath);

const NO_PATTERNS = 'Could not identify valid flag patterns in text.';
const EXTRACT_FAILED = 'Failed to extract --help from binary.';
const NO_OPTION_LINES = 'No option lines found in the output';

/**
 * Reads options from `--help` output, run from the chosen executable or
 * pasted. Keep it mounted: it draws nothing while closed but keeps its text
 * and status for the next opening, and a run under way ends when its answer comes.
 */
export function HelpModal({ isOpen, onClose, binaryPath, onImportFlags, extractHelp = bridgeExtractHelp }: HelpModalProps) {
  const [helpText, setHelpText] = useState('');
  const [extracting, setExtracting] = useState(false);
  const [ingestStatus, setIngestStatus] = useState<IngestStatus | null>(null);
  useEscapeKey(isOpen, onClose);

  const runHelp = useCallback(async () => {
    setExtracting(true);
    setIngestStatus(null);
    try {
      const answer = await extractHelp(binaryPath);
      if (answer.success === true && typeof answer.output === 'string' && answer.output !== '') {
        const count = parseHelpText(answer.output).length;
        setHelpText(answer.output);
        setIngestStatus(
          count > 0
            ? { type: 'success', text: `Successfully extracted ${count} options from binary!` }
            : { type: 'error', text: NO_OPTION_LINES },
        );
      } else {
        setIngestStatus({ type: 'error', text: answer.error ? answer.error : EXTRACT_FAILED });
      }
    } catch (error) {
      setIngestStatus({ type: 'error', text: errorText(error) });
    } finally {
      setExtracting(false);
    }
  }, [binaryPath, extractHelp]);

  const parseAndImport = () => {
    const parsed = parseHelpText(helpText);
    if (parsed.length === 0) {
      setIngestStatus({ type: 'error', text: NO_PATTERNS });
      return;
    }
    const refusal = onImportFlags(parsed);
    if (refusal !== undefined) {
      setIngestStatus({ type: 'error', text: refusal });
      return;
    }
    onClose();
  };

  if (!isOpen) return null;

  return (
    <DialogFrame
      look="plain"
      Icon={FileSearch}
      title="Live --help Ingest & Flag Extractor"
      subtitle="Extract every option directly from your llama executable"
      onClose={onClose}
      closeTestId="modal-close"
      boxClass="max-w-[42rem]"
      backdropTestId="help-modal"
      footer={
        <>
          <DialogCancelButton onClick={onClose} testId="help-cancel">
            Cancel
          </DialogCancelButton>
          <AccentButton onClick={parseAndImport} disabled={isBlankText(helpText)} testId="help-import">
            <Sparkles size={13} aria-hidden />
            Parse &amp; Update Matrix
          </AccentButton>
        </>
      }
    >
      <div className="flex min-h-0 flex-1 flex-col gap-4 overflow-y-auto px-5 py-4">
        <div
          className="flex items-center gap-3 rounded-lg border p-3"
          style={{ backgroundColor: 'var(--bg-card)', borderColor: 'var(--border-subtle)' }}
        >
          <div className="min-w-0 flex-1">
            <div className="text-[10px] font-semibold uppercase tracking-wider" style={{ color: 'var(--text-secondary)' }}>
              Auto-Extract From Selected Binary
            </div>
            <div
              className="truncate font-mono text-xs"
              title={binaryPath === '' ? undefined : revealDirectionControls(binaryPath)}
              style={{ color: 'var(--text-secondary)' }}
              data-testid="help-binary"
            >
              {binaryPath === '' ? 'No binary selected' : <IsolatedName text={binaryPath} />}
            </div>
          </div>
          <AccentButton onClick={() => void runHelp()} disabled={extracting || binaryPath === ''} className="shrink-0" testId="help-run">
            <Terminal size={13} aria-hidden className={extracting ? 'animate-pulse' : undefined} />
            {extracting ? 'Extracting...' : 'Run --help'}
          </AccentButton>
        </div>

        {ingestStatus && (
          <div
            className={`flex items-start gap-2 rounded-lg border px-3 py-2 text-xs ${
              ingestStatus.type === 'success'
                ? 'border-emerald-500/30 bg-emerald-500/10 text-emerald-300'
                : 'border-red-500/30 bg-red-500/10 text-red-300'
            }`}
            role="status"
            data-testid="help-status"
            data-status={ingestStatus.type}
          >
            {ingestStatus.type === 'success' ? (
              <CircleCheckBig size={14} className="mt-px shrink-0" aria-hidden />
            ) : (
              <AlertCircle size={14} className="mt-px shrink-0" aria-hidden />
            )}
            <span className="break-words">{ingestStatus.text}</span>
          </div>
        )}

        <label className="flex flex-col gap-1.5">
          <span className="text-xs" style={{ color: 'var(--text-secondary)' }}>
            Or Paste Raw Output of{' '}
            <code className="rounded bg-white/5 px-1 font-mono" style={{ color: 'var(--accent)' }}>
              llama-server --help
            </code>
            :
          </span>
          <textarea
            rows={10}
            value={helpText}
            onChange={(event) => {
              // The status line tells of the text it was made for; another text makes it stale.
              setHelpText(event.target.value);
              setIngestStatus(null);
            }}
            placeholder={PASTE_PLACEHOLDER}
            spellCheck={false}
            className="w-full resize-y rounded border px-3 py-2 font-mono text-[11px] leading-relaxed outline-none focus:border-[color:var(--accent-border)]"
            style={{ backgroundColor: 'var(--bg-input)', borderColor: 'var(--border-subtle)', color: 'var(--text-primary)' }}
            data-testid="help-text"
          />
        </label>
      </div>
    </DialogFrame>
  );
}
