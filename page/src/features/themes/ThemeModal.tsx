import { Check, Palette } from 'lucide-react';
import { DialogFrame } from '../../ui/DialogFrame';
import { useEscapeKey } from '../../ui/useEscapeKey';
import { THEMES } from './themes';
import type { Theme } from './types';

export interface ThemeModalProps {
  /** Whether the dialog is shown. */
  isOpen: boolean;
  /** Closes the dialog (corner X, "Done", Escape). */
  onClose: () => void;
  /** The id of the current theme; a card is marked only when its id equals it. */
  currentTheme: string;
  /** Makes the chosen theme current; the dialog stays open. */
  onSelectTheme: (id: string) => void;
}

function ThemeCard({ theme, current, onSelect }: { theme: Theme; current: boolean; onSelect: () => void }) {
  const v = theme.vars;
  return (
    <button
      type="button"
      onClick={onSelect}
      aria-pressed={current}
      data-testid={`theme-card-${theme.id}`}
      className={`relative flex w-full flex-col items-stretch gap-2 rounded-lg border p-3 text-left transition-all ${
        current ? '' : 'border-[color:var(--card-border)] hover:border-[color:var(--card-border-hover)]'
      }`}
      style={{
        backgroundColor: v['--bg-card'],
        borderColor: current ? theme.previewColor : undefined,
        // Only the border lightens under the pointer.
        ['--card-border' as string]: v['--border-subtle'],
        ['--card-border-hover' as string]: 'rgba(255, 255, 255, 0.3)',
        // The ring and the glow in one shadow: a separate glow would replace the ring.
        boxShadow: current ? `0 0 0 1px ${theme.previewColor}, 0 0 15px -3px ${theme.previewColor}40` : undefined,
      }}
    >
      {current && (
        <span
          className="absolute right-2 top-2 flex h-5 w-5 items-center justify-center rounded-full"
          style={{ backgroundColor: theme.previewColor, color: v['--accent-contrast'] }}
          data-testid="theme-current-mark"
        >
          <Check size={12} strokeWidth={3} aria-hidden />
        </span>
      )}
      <div className="flex items-center gap-2 pr-6">
        <span
          className="flex h-6 w-6 shrink-0 items-center justify-center rounded-md border"
          style={{ backgroundColor: theme.previewBg, borderColor: theme.previewColor }}
          aria-hidden
        >
          <span className="h-2.5 w-2.5 rounded-full" style={{ backgroundColor: theme.previewColor }} />
        </span>
        <span className="text-sm font-bold" style={{ color: v['--text-primary'] }}>
          {theme.name}
        </span>
      </div>
      <p className="text-[11px] leading-snug" style={{ color: v['--text-secondary'] }}>
        {theme.description}
      </p>
      {/* A grid of its own full width: five equal bars whatever the button's own layout does. */}
      <div className="mt-auto grid h-2 w-full grid-cols-5 overflow-hidden rounded-sm" aria-hidden data-testid="theme-strip">
        {(['--bg-root', '--bg-panel', '--accent', '--secondary-accent', '--text-primary'] as const).map((name) => (
          <span key={name} className="block h-full" style={{ backgroundColor: v[name] }} />
        ))}
      </div>
    </button>
  );
}

/** The dialog that lists the seven themes, each card drawn in its own colours. */
export function ThemeModal({ isOpen, onClose, currentTheme, onSelectTheme }: ThemeModalProps) {
  useEscapeKey(isOpen, onClose);
  if (!isOpen) return null;
  return (
    <DialogFrame
      look="band"
      Icon={Palette}
      iconBoxClass="border-[color:var(--accent-border)] bg-[color:var(--accent-bg)] text-[color:var(--accent)]"
      title="Interface Color Themes"
      titleClass="uppercase tracking-wider"
      titleStyle={{ color: 'var(--text-primary)' }}
      subtitle="Select your favorite terminal colorway"
      onClose={onClose}
      closeTestId="theme-modal-x"
      boxClass="max-w-xl"
      boxStyle={{ borderColor: 'var(--accent-border)' }}
      testId="theme-modal"
      footer={
        <>
          <span className="text-xs text-slate-400">Theme persists across restarts</span>
          <button
            type="button"
            onClick={onClose}
            className="rounded-md px-4 py-1.5 text-xs font-bold transition-opacity hover:opacity-90"
            style={{ backgroundColor: 'var(--accent)', color: 'var(--accent-contrast)' }}
            data-testid="theme-modal-done"
          >
            Done
          </button>
        </>
      }
    >
      <div className="grid max-h-[70vh] grid-cols-1 gap-3 overflow-y-auto p-5 sm:grid-cols-2">
        {THEMES.map((theme) => (
          <ThemeCard key={theme.id} theme={theme} current={theme.id === currentTheme} onSelect={() => onSelectTheme(theme.id)} />
        ))}
      </div>
    </DialogFrame>
  );
}
