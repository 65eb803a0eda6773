import { useId, useRef } from 'react';
import type { CSSProperties, ReactNode } from 'react';
import type { LucideIcon } from 'lucide-react';
import { DialogCloseButton } from './DialogButtons';
import { ModalBackdrop } from './ModalBackdrop';
import { useDialogFocus } from './useDialogFocus';

/**
 * The two header and footer styles the dialogs use:
 * - "plain": header and footer on the panel colour, texts and close cross in
 *   the theme's text colours, the icon box in the theme's accent;
 * - "band": header and footer on the darker root colour, slate texts, and an
 *   icon box in the dialog's own colour (`iconBoxClass`).
 */
export type DialogLook = 'plain' | 'band';

interface LookParts {
  box: string;
  boxStyle: CSSProperties;
  header: string;
  headerStyle: CSSProperties;
  iconBoxStyle?: CSSProperties;
  title: string;
  subtitle: string;
  subtitleStyle?: CSSProperties;
  close: string;
  closeStyle?: CSSProperties;
  closeIconSize: number;
  footer: string;
  footerStyle: CSSProperties;
}

const SUBTLE_BORDER: CSSProperties = { borderColor: 'var(--border-subtle)' };
const ROOT_BAND: CSSProperties = { backgroundColor: 'var(--bg-root)', borderColor: 'var(--border-subtle)' };
const MUTED_TEXT: CSSProperties = { color: 'var(--text-muted)' };
const SECONDARY_TEXT: CSSProperties = { color: 'var(--text-secondary)' };

const LOOKS: Record<DialogLook, LookParts> = {
  plain: {
    box: 'max-h-[85vh]',
    boxStyle: { borderColor: 'var(--border-medium)', color: 'var(--text-primary)' },
    header: 'shrink-0',
    headerStyle: SUBTLE_BORDER,
    iconBoxStyle: { backgroundColor: 'var(--accent-bg)', borderColor: 'var(--accent-border)', color: 'var(--accent)' },
    title: 'font-bold',
    subtitle: 'text-xs',
    subtitleStyle: SECONDARY_TEXT,
    close: 'rounded p-1 hover:bg-white/10',
    closeStyle: MUTED_TEXT,
    closeIconSize: 16,
    footer: 'flex shrink-0 justify-end gap-2 border-t px-5 py-3',
    footerStyle: SUBTLE_BORDER,
  },
  band: {
    box: '',
    boxStyle: {},
    header: '',
    headerStyle: ROOT_BAND,
    title: 'font-bold text-slate-100',
    subtitle: 'mt-0.5 font-sans text-xs text-slate-400',
    close: 'p-1 text-slate-400 hover:text-white',
    closeIconSize: 18,
    footer: 'flex items-center justify-between gap-3 border-t px-5 py-3',
    footerStyle: ROOT_BAND,
  },
};

export interface DialogFrameProps {
  /** Header and footer style; see DialogLook. */
  look: DialogLook;
  /** The header's icon, drawn in a small bordered box. */
  Icon: LucideIcon;
  /** Pixel size of the header icon (18 unless given). */
  iconSize?: number;
  /** Colour classes of the icon box in the "band" look (border, background, text). */
  iconBoxClass?: string;
  /** The heading; also the dialog's accessible name. */
  title: string;
  /** Text size class of the heading ("text-sm" unless given). */
  titleSize?: string;
  /** Further classes of the heading (letter case, spacing). */
  titleClass?: string;
  /** Style of the heading, over the look's own colour. */
  titleStyle?: CSSProperties;
  /** Drawn on the heading's line, after it (a count badge, for instance). */
  titleExtra?: ReactNode;
  /** The line under the heading; none when absent. */
  subtitle?: ReactNode;
  subtitleTestId?: string;
  /** Controls drawn in the header before the close cross. */
  headerActions?: ReactNode;
  /** Called by the header's close cross. */
  onClose(): void;
  /** Test id of the header's close cross. */
  closeTestId: string;
  /** Classes of the dialog box: its width limit, and height, border colour or font where it has them. */
  boxClass: string;
  /** Style of the dialog box, over the look's own. */
  boxStyle?: CSSProperties;
  /** Test id of the dialog box. */
  testId?: string;
  /** Test id of the darkened layer under the dialog. */
  backdropTestId?: string;
  /** The footer's content, in the look's footer bar; no bar when absent. */
  footer?: ReactNode;
  children: ReactNode;
}

/**
 * A centred dialog over the darkened, blurred window: a box with a header
 * (icon, heading, subtitle, close cross), its content and an optional footer.
 * While drawn it holds the keyboard focus (see useDialogFocus); closing on
 * Escape is each dialog's own choice.
 */
export function DialogFrame({
  look,
  Icon,
  iconSize = 18,
  iconBoxClass = '',
  title,
  titleSize = 'text-sm',
  titleClass = '',
  titleStyle,
  titleExtra,
  subtitle,
  subtitleTestId,
  headerActions,
  onClose,
  closeTestId,
  boxClass,
  boxStyle,
  testId,
  backdropTestId,
  footer,
  children,
}: DialogFrameProps) {
  const parts = LOOKS[look];
  const headingId = useId();
  const boxRef = useRef<HTMLDivElement>(null);
  useDialogFocus(boxRef);
  const heading = (
    <h2 id={headingId} className={`${titleSize} ${parts.title} ${titleClass}`} style={titleStyle}>
      {title}
    </h2>
  );
  return (
    <ModalBackdrop testId={backdropTestId}>
      <div
        ref={boxRef}
        role="dialog"
        aria-modal="true"
        aria-labelledby={headingId}
        data-dialog-box=""
        className={`flex w-full flex-col overflow-hidden rounded-xl border shadow-2xl ${parts.box} ${boxClass}`}
        style={{ backgroundColor: 'var(--bg-panel)', ...parts.boxStyle, ...boxStyle }}
        data-testid={testId}
      >
        <header
          className={`flex ${subtitle === undefined ? 'items-center' : 'items-start'} gap-3 border-b px-5 py-4 ${parts.header}`}
          style={parts.headerStyle}
        >
          <span className={`rounded-lg border p-2 ${iconBoxClass}`} style={parts.iconBoxStyle}>
            <Icon size={iconSize} aria-hidden />
          </span>
          <div className="min-w-0 flex-1">
            {titleExtra === undefined ? (
              heading
            ) : (
              <div className="flex items-center gap-2">
                {heading}
                {titleExtra}
              </div>
            )}
            {subtitle !== undefined && (
              <p className={parts.subtitle} style={parts.subtitleStyle} data-testid={subtitleTestId}>
                {subtitle}
              </p>
            )}
          </div>
          {headerActions}
          <DialogCloseButton
            onClose={onClose}
            testId={closeTestId}
            size={parts.closeIconSize}
            className={parts.close}
            style={parts.closeStyle}
          />
        </header>
        {children}
        {footer !== undefined && (
          <footer className={parts.footer} style={parts.footerStyle}>
            {footer}
          </footer>
        )}
      </div>
    </ModalBackdrop>
  );
}
