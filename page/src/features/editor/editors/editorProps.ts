import type { CSSProperties } from 'react';
import type { FileFilter, FlagDefinition, FlagValue } from '../../../catalogue';

/**
 * What the "Browse" and "Folder" buttons of the file and folder editors call: the
 * editor decides which, and hands over the option's id (and its type list). The
 * dialog's answer becomes the option's value.
 */
export interface BrowseHandlers {
  onBrowseFile(id: string, fileFilters: readonly FileFilter[] | undefined): void;
  onBrowseDirectory(id: string): void;
}

/** What every type editor of a card receives. */
export interface ValueEditorProps extends BrowseHandlers {
  flag: FlagDefinition;
  /** The entry of `flagValues`, else the default, read as the option's kind (see `shownValue`). */
  shown: FlagValue;
  isEnabled: boolean;
  onToggle(enabled: boolean): void;
  onChangeValue(value: FlagValue): void;
}

export const FIELD_CLASS =
  'w-full min-w-0 rounded border px-2 py-1.5 font-mono text-xs outline-none transition-colors focus:border-[color:var(--accent-border)]';
export const FIELD_STYLE = {
  backgroundColor: 'var(--bg-input)',
  borderColor: 'var(--border-subtle)',
  color: 'var(--text-primary)',
} as const;
export const LABEL_CLASS = 'text-[10px] font-semibold uppercase tracking-wider';
export const LABEL_STYLE = { color: 'var(--text-muted)' } as const;

/** A choice button of the boolean and enum editors. */
export function choiceStyle(chosen: boolean): CSSProperties {
  return chosen
    ? { backgroundColor: 'var(--accent-bg)', borderColor: 'var(--accent-border)', color: 'var(--accent)' }
    : { backgroundColor: 'var(--bg-input-subtle)', borderColor: 'var(--border-subtle)', color: 'var(--text-muted)' };
}

/** The "Omitted" button of the switch editors: grey when chosen, dimmed otherwise. */
export function omittedStyle(chosen: boolean): CSSProperties {
  return chosen
    ? { backgroundColor: 'rgba(148, 163, 184, 0.15)', borderColor: 'var(--border-medium)', color: 'var(--text-primary)' }
    : choiceStyle(false);
}
