import type { CSSProperties, ReactNode } from 'react';
import { X } from 'lucide-react';

interface DialogButtonProps {
  onClick(): void;
  testId: string;
  children: ReactNode;
}

/** The quiet "Cancel" button of a "plain" dialog's footer. */
export function DialogCancelButton({ onClick, testId, children }: DialogButtonProps) {
  return (
    <button
      type="button"
      onClick={onClick}
      className="rounded border px-3 py-1.5 text-xs font-semibold hover:text-white"
      style={{ backgroundColor: 'var(--bg-card)', borderColor: 'var(--border-subtle)', color: 'var(--text-secondary)' }}
      data-testid={testId}
    >
      {children}
    </button>
  );
}

/** The button that closes a "band" dialog from its footer ("Close", "Done"...). */
export function DialogDismissButton({ onClick, testId, children }: DialogButtonProps) {
  return (
    <button
      type="button"
      onClick={onClick}
      className="shrink-0 rounded border px-4 py-1.5 text-xs font-bold text-slate-200 hover:text-white"
      style={{ backgroundColor: 'var(--bg-card)', borderColor: 'var(--border-medium)' }}
      data-testid={testId}
    >
      {children}
    </button>
  );
}

export interface AccentButtonProps {
  /** "submit" inside a form; "button" unless given. */
  type?: 'button' | 'submit';
  onClick?(): void;
  disabled?: boolean;
  /** Extra layout classes, such as "shrink-0". */
  className?: string;
  testId: string;
  children: ReactNode;
}

/** A small button filled with the theme's accent colour; dimmed while disabled. */
export function AccentButton({ type = 'button', onClick, disabled, className = '', testId, children }: AccentButtonProps) {
  return (
    <button
      type={type}
      onClick={onClick}
      disabled={disabled}
      className={`flex items-center gap-1.5 rounded px-3 py-1.5 text-xs font-bold disabled:cursor-not-allowed disabled:opacity-40 ${className}`}
      style={{ backgroundColor: 'var(--accent)', color: 'var(--accent-contrast)' }}
      data-testid={testId}
    >
      {children}
    </button>
  );
}

export interface DialogCloseButtonProps {
  onClose(): void;
  testId?: string;
  /** The cross's size in pixels. */
  size: number;
  className: string;
  style?: CSSProperties;
}

/** The corner cross that closes a dialog. */
export function DialogCloseButton({ onClose, testId, size, className, style }: DialogCloseButtonProps) {
  return (
    <button
      type="button"
      onClick={onClose}
      aria-label="Close"
      className={className}
      style={style}
      data-testid={testId}
      data-dialog-close=""
    >
      <X size={size} aria-hidden />
    </button>
  );
}
