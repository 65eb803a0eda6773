import type { ReactNode } from 'react';
import { X } from 'lucide-react';
import type { LucideIcon } from 'lucide-react';
import { ModalBackdrop } from '../../ui/ModalBackdrop';

export interface ModalFrameProps {
  Icon: LucideIcon;
  title: string;
  subtitle: string;
  onClose(): void;
  /** Tailwind width limit, such as "max-w-[42rem]". */
  widthClass: string;
  children: ReactNode;
  testId: string;
}

/** A centred dialog over the darkened, blurred window, with a header and a close button. */
export function ModalFrame({ Icon, title, subtitle, onClose, widthClass, children, testId }: ModalFrameProps) {
  return (
    <ModalBackdrop testId={testId}>
      <div
        role="dialog"
        aria-modal="true"
        aria-label={title}
        className={`flex max-h-[85vh] w-full ${widthClass} flex-col overflow-hidden rounded-xl border shadow-2xl`}
        style={{ backgroundColor: 'var(--bg-panel)', borderColor: 'var(--border-medium)', color: 'var(--text-primary)' }}
      >
        <header className="flex shrink-0 items-start gap-3 border-b px-5 py-4" style={{ borderColor: 'var(--border-subtle)' }}>
          <span
            className="rounded-lg border p-2"
            style={{ backgroundColor: 'var(--accent-bg)', borderColor: 'var(--accent-border)', color: 'var(--accent)' }}
          >
            <Icon size={18} aria-hidden />
          </span>
          <div className="min-w-0 flex-1">
            <h2 className="text-sm font-bold">{title}</h2>
            <p className="text-xs" style={{ color: 'var(--text-muted)' }}>
              {subtitle}
            </p>
          </div>
          <button type="button" onClick={onClose} aria-label="Close" className="rounded p-1 hover:bg-white/10" style={{ color: 'var(--text-muted)' }} data-testid="modal-close">
            <X size={16} aria-hidden />
          </button>
        </header>
        {children}
      </div>
    </ModalBackdrop>
  );
}
