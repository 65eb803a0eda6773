import { forwardRef } from 'react';
import type { KeyboardEvent } from 'react';
import type { MenuEntry, Tone } from './menuLayout';
import type { MenuId } from './types';

const TONE_CLASSES: Record<Tone, string> = {
  // The pointer's amber with black text is the same in every theme, so neither
  // these nor the current tab's accent text use the re-coloured amber classes.
  normal: 'text-slate-300 hover:bg-[#f59e0b] hover:text-black',
  current: 'font-bold text-[color:var(--accent)] hover:bg-[#f59e0b] hover:text-black',
  // "Exit" looks like any item until the pointer is on it; Reset is drawn in rose always.
  danger: 'text-slate-300 hover:bg-rose-600 hover:text-white',
  rose: 'text-rose-400 hover:bg-rose-600 hover:text-white',
};

/** The items of a drawn drop-down that the arrow keys stop at (disabled ones are passed over). */
export function menuItems(menu: Element | null | undefined): HTMLElement[] {
  return menu ? [...menu.querySelectorAll<HTMLElement>('[role="menuitem"]:not([aria-disabled="true"]):not(:disabled)')] : [];
}

/** A key that leaves the drop-down: to the next or the previous menu, back to the title, or on with Tab. */
export type MenuExit = 'next' | 'previous' | 'escape' | 'tab';

export interface MenuDropdownProps {
  id: MenuId;
  entries: readonly MenuEntry[];
  onChoose: (run: () => void) => void;
  onExit: (how: MenuExit) => void;
}

/** One open drop-down: its items, and the arrow keys that move between them. */
export const MenuDropdown = forwardRef<HTMLDivElement, MenuDropdownProps>(function MenuDropdown({ id, entries, onChoose, onExit }, ref) {
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const items = menuItems(event.currentTarget);
    const at = items.findIndex((item) => item === document.activeElement);
    const move = (index: number) => items[(index + items.length) % items.length]?.focus();
    const exits: Partial<Record<string, MenuExit>> = { ArrowRight: 'next', ArrowLeft: 'previous', Escape: 'escape', Tab: 'tab' };
    const exit = exits[event.key];
    if (exit !== undefined) {
      onExit(exit);
      // Tab goes on from the menu's title.
      if (exit !== 'tab') event.preventDefault();
      return;
    }
    switch (event.key) {
      case 'ArrowDown':
        move(at + 1);
        break;
      case 'ArrowUp':
        move(at < 0 ? -1 : at - 1);
        break;
      case 'Home':
        move(0);
        break;
      case 'End':
        move(-1);
        break;
      default:
        return;
    }
    event.preventDefault();
  };

  return (
    // The focus moves between the items, as in a desktop menu; the menu itself takes none.
    // eslint-disable-next-line jsx-a11y/interactive-supports-focus
    <div
      ref={ref}
      role="menu"
      aria-labelledby={`menu-title-${id}`}
      onKeyDown={onKeyDown}
      className={`absolute left-0 top-full mt-1 rounded-md border border-slate-700/60 bg-[#0f131c] py-1 shadow-2xl shadow-black/80 ${
        id === 'presets' ? 'w-80' : 'w-64'
      }`}
      data-testid={`menu-${id}-dropdown`}
    >
      {entries.map((entry, i) =>
        entry === 'separator' ? (
          <div key={`sep-${i}`} role="separator" className="my-1 border-t border-slate-800" />
        ) : (
          <button
            key={entry.key}
            type="button"
            role="menuitem"
            tabIndex={-1}
            aria-disabled={entry.disabled || undefined}
            onClick={() => !entry.disabled && onChoose(entry.run)}
            className={`group flex w-full items-center justify-between gap-4 px-3 py-1.5 text-left ${TONE_CLASSES[entry.tone ?? 'normal']}`}
            data-testid={`menuitem-${entry.key}`}
          >
            <span className="min-w-0 flex-1">{entry.label}</span>
            {entry.hint && <span className="shrink-0 font-mono text-[10px] text-slate-400 group-hover:text-current">{entry.hint}</span>}
          </button>
        ),
      )}
    </div>
  );
});
