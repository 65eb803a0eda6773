import { memo, useState } from 'react';
import { ChevronDown, ChevronUp, CircleQuestionMark } from 'lucide-react';
import type { FlagDefinition, FlagValue } from '../../catalogue';
import { valueOnSwitchOn } from '../../model/kindValues';
import type { BrowseHandlers } from './editors/editorProps';
import { ValueEditor } from './editors/ValueEditor';
import { FlagCopyChip } from './FlagCopyChip';
import { formatDefault, shownValue } from './filterFlags';

export interface FlagCardProps extends BrowseHandlers {
  flag: FlagDefinition;
  /** The option's entry in `flagValues`; absent when it has none. */
  value: FlagValue | undefined;
  isEnabled: boolean;
  /** The switch's new state. */
  onToggle(enabled: boolean): void;
  /** A new value typed or chosen in the card's editor. */
  onChangeValue(value: FlagValue): void;
}

function Switch({ label, on, onChange }: { label: string; on: boolean; onChange(on: boolean): void }) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={label}
      onClick={() => onChange(!on)}
      className="relative h-5 w-9 shrink-0 rounded-full border transition-colors"
      style={
        on
          ? { backgroundColor: 'var(--accent)', borderColor: 'var(--accent)' }
          : { backgroundColor: 'var(--bg-input-subtle)', borderColor: 'var(--border-medium)' }
      }
      data-testid="flag-switch"
    >
      <span
        className="absolute top-0.5 h-3.5 w-3.5 rounded-full transition-all"
        style={{ left: on ? '1.1rem' : '0.15rem', backgroundColor: on ? 'var(--accent-contrast)' : 'var(--text-muted)' }}
      />
    </button>
  );
}

/** One option: its switch, its texts, the editor of its type and a details panel. */
export const FlagCard = memo(function FlagCard(props: FlagCardProps) {
  const { flag, value, isEnabled, onToggle } = props;
  const [detailsOpen, setDetailsOpen] = useState(false);
  const shown = shownValue(flag, value);
  const details = flag.detailedHelp ? flag.detailedHelp : flag.description;
  // A switch turned on means the option is wanted: a bare switch becomes true, a
  // paired one without a chosen form writes the form it is named after.
  const toggle = (enabled: boolean) => {
    const wanted = enabled ? valueOnSwitchOn(flag, shown) : undefined;
    if (wanted !== undefined) props.onChangeValue(wanted);
    onToggle(enabled);
  };

  return (
    <article
      className={`flex flex-col gap-2.5 rounded-lg border p-3.5 transition-colors ${isEnabled ? 'shadow-md' : 'opacity-60 hover:opacity-90'}`}
      style={
        isEnabled
          ? { backgroundColor: 'var(--bg-card-active)', borderColor: 'var(--accent-border)' }
          : { backgroundColor: 'var(--bg-card)', borderColor: 'var(--border-subtle)' }
      }
      data-testid="flag-card"
      data-flag-id={flag.id}
      data-enabled={isEnabled ? 'true' : 'false'}
    >
      <header className="flex items-start justify-between gap-2">
        <div className="flex min-w-0 flex-col gap-1.5">
          <div className="flex flex-wrap items-center gap-1.5">
            <h3 className="text-sm font-bold" style={{ color: 'var(--text-primary)' }}>
              {flag.name}
            </h3>
            {flag.isServerOnly === true && (
              <span
                className="rounded border px-1 py-px text-[9px] font-bold tracking-wider"
                style={{ backgroundColor: 'var(--accent-bg)', borderColor: 'var(--accent-border)', color: 'var(--accent)' }}
              >
                SERVER
              </span>
            )}
            {flag.quickAction === true && (
              <span className="rounded border border-cyan-500/40 bg-cyan-500/10 px-1 py-px text-[9px] font-bold tracking-wider text-cyan-400">
                CORE
              </span>
            )}
          </div>
          <div className="flex">
            <FlagCopyChip flag={flag} />
          </div>
        </div>
        <Switch label={flag.name} on={isEnabled} onChange={toggle} />
      </header>

      <p className="line-clamp-2 text-xs leading-relaxed" style={{ color: 'var(--text-secondary)' }} data-testid="flag-description">
        {flag.description}
      </p>

      <ValueEditor {...props} shown={shown} />

      <footer className="flex items-center justify-between gap-2 border-t pt-2 text-[11px]" style={{ borderColor: 'var(--border-subtle)' }}>
        <button
          type="button"
          onClick={() => setDetailsOpen((open) => !open)}
          aria-expanded={detailsOpen}
          className="flex items-center gap-1 hover:text-white"
          style={{ color: 'var(--text-muted)' }}
          data-testid="details-toggle"
        >
          <CircleQuestionMark size={12} aria-hidden />
          {detailsOpen ? 'Hide details' : 'Docs & Specs'}
          {detailsOpen ? <ChevronUp size={12} aria-hidden /> : <ChevronDown size={12} aria-hidden />}
        </button>
        {flag.defaultValue !== undefined && (
          <span className="truncate" style={{ color: 'var(--text-muted)' }} data-testid="flag-default">
            Default:{' '}
            <b className="font-mono" style={{ color: 'var(--text-secondary)' }}>
              {formatDefault(flag)}
            </b>
          </span>
        )}
      </footer>

      {detailsOpen && (
        <pre
          className="whitespace-pre-wrap break-words rounded border p-2.5 font-mono text-[11px] leading-relaxed"
          style={{ backgroundColor: 'var(--bg-input)', borderColor: 'var(--border-subtle)', color: 'var(--text-secondary)' }}
          data-testid="flag-details"
        >
          {details}
        </pre>
      )}
    </article>
  );
});
