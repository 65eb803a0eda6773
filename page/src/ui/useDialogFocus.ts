import { useLayoutEffect } from 'react';
import type { RefObject } from 'react';

/** Marks a dialog box (set by DialogFrame), so the dialogs can tell which one lies on top. */
const DIALOG_BOX_ATTR = 'data-dialog-box';
/** Marks a dialog's corner close button, which takes the focus when the dialog has no field. */
const DIALOG_CLOSE_ATTR = 'data-dialog-close';

const TABBABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]',
].join(', ');
const FIELD = 'input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled])';

/** The controls Tab stops at inside `box`, in document order. */
export function tabbables(box: HTMLElement): HTMLElement[] {
  return [...box.querySelectorAll<HTMLElement>(TABBABLE)].filter((el) => el.tabIndex >= 0);
}

/** The open dialog drawn above the others: the last one in the document. */
function topmostBox(): HTMLElement | null {
  const boxes = document.querySelectorAll<HTMLElement>(`[${DIALOG_BOX_ATTR}]`);
  return boxes[boxes.length - 1] ?? null;
}

/** Moves the focus to the dialog's first field, else its close button, else its first control. */
function focusStart(box: HTMLElement): void {
  const target = box.querySelector<HTMLElement>(FIELD) ?? box.querySelector<HTMLElement>(`[${DIALOG_CLOSE_ATTR}]`) ?? tabbables(box)[0];
  target?.focus();
}

/**
 * Where each open dialog sends the focus when it closes: the control that had
 * the focus when it opened, then (should that control be gone by then, as when
 * it sat in a dialog that closed at the same time) where that dialog sends it.
 */
const returnTargets = new WeakMap<HTMLElement, HTMLElement[]>();

/**
 * Keyboard focus for a modal dialog box, for as long as it is drawn: the focus
 * moves into it on open, Tab and Shift+Tab go round its controls, focus that
 * lands outside is brought back, and on close the focus returns to the control
 * that opened it. With several dialogs open only the top one holds the focus.
 */
export function useDialogFocus(boxRef: RefObject<HTMLElement | null>): void {
  useLayoutEffect(() => {
    const box = boxRef.current;
    if (!box) return undefined;
    const active = document.activeElement;
    const opener = active instanceof HTMLElement && active !== document.body ? active : null;
    const outer = opener?.closest<HTMLElement>(`[${DIALOG_BOX_ATTR}]`);
    const targets = [...(opener ? [opener] : []), ...((outer && returnTargets.get(outer)) ?? [])];
    returnTargets.set(box, targets);

    if (topmostBox() === box) focusStart(box);

    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Tab' || event.altKey || event.ctrlKey || event.metaKey || topmostBox() !== box) return;
      const items = tabbables(box);
      const current = document.activeElement;
      const first = items[0];
      const last = items.at(-1);
      if (first === undefined || last === undefined) {
        event.preventDefault();
        return;
      }
      if (!(current instanceof Node) || !box.contains(current)) {
        event.preventDefault();
        (event.shiftKey ? last : first).focus();
      } else if (event.shiftKey && current === first) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && current === last) {
        event.preventDefault();
        first.focus();
      }
    };
    const onFocusIn = (event: FocusEvent) => {
      if (topmostBox() !== box) return;
      if (event.target instanceof Node && !box.contains(event.target)) focusStart(box);
    };
    document.addEventListener('keydown', onKeyDown, true);
    document.addEventListener('focusin', onFocusIn);

    return () => {
      document.removeEventListener('keydown', onKeyDown, true);
      document.removeEventListener('focusin', onFocusIn);
      returnTargets.delete(box);
      // The box is still in the document here; give the focus back only when it
      // is in this dialog (or nowhere), not when the user has put it elsewhere.
      const now = document.activeElement;
      const focusHere = now === null || now === document.body || box.contains(now);
      if (!focusHere) return;
      const target = targets.find((el) => el.isConnected && !box.contains(el));
      const others = [...document.querySelectorAll<HTMLElement>(`[${DIALOG_BOX_ATTR}]`)].filter((el) => el !== box);
      const nextTop = others.length > 0 ? others[others.length - 1] : null;
      // A dialog still open under this one keeps the focus to itself.
      if (nextTop && !(target && nextTop.contains(target))) focusStart(nextTop);
      else target?.focus();
    };
  }, [boxRef]);
}
