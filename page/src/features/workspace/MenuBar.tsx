import { useEffect, useRef, useState } from 'react';
import type { KeyboardEvent } from 'react';
import type { HostPlatform } from '../../bridge/hostPlatform';
import type { Preset } from '../../catalogue';
import type { ActionTable } from './actions';
import { MENU_TITLES, menuEntries } from './menuLayout';
import { MenuDropdown, menuItems } from './MenuDropdown';
import type { MenuExit } from './MenuDropdown';
import { StatusPill } from './StatusPill';
import type { MenuId } from './types';

export interface MenuBarProps {
  actions: ActionTable;
  /** The open drop-down, or null. */
  openMenu: MenuId | null;
  onOpenMenuChange: (menu: MenuId | null) => void;
  isRunning: boolean;
  /** How the server's last run failed ("exit code 1"); absent after a stop or while it runs. */
  serverFailure?: string | null;
  presets: readonly Preset[];
  onApplyPreset: (preset: Preset) => void;
  /** The system the program runs on: it decides which scripts the File menu offers first. */
  host?: HostPlatform;
}

/** Which item of a drop-down gets the focus once it is drawn. */
type ItemFocus = 'first' | 'last';

function neighbour(id: MenuId, step: number): MenuId {
  const i = MENU_TITLES.findIndex((t) => t.id === id);
  return MENU_TITLES[(i + step + MENU_TITLES.length) % MENU_TITLES.length]?.id ?? id;
}

/**
 * The menu bar: five drop-down menus on the left, the server's status on the right.
 * From the keyboard it works as a desktop menu bar: one title is in the Tab order,
 * Left/Right go between titles (or between open menus), Down/Up/Enter/Space open a
 * menu, the arrows move between its items, Enter or Space runs one, and Escape
 * closes the menu and gives the focus back to its title.
 */
export function MenuBar(props: MenuBarProps) {
  const { openMenu, onOpenMenuChange, isRunning, host = 'windows' } = props;
  const barRef = useRef<HTMLDivElement>(null);
  const dropdownRef = useRef<HTMLDivElement>(null);
  const titleRefs = useRef<Partial<Record<MenuId, HTMLButtonElement | null>>>({});
  const pendingItemFocus = useRef<ItemFocus | null>(null);
  // The title that Tab reaches: the one last focused.
  const [tabTitle, setTabTitle] = useState<MenuId>('file');

  const focusItem = (where: ItemFocus) => {
    const items = menuItems(dropdownRef.current);
    (where === 'first' ? items[0] : items[items.length - 1])?.focus();
  };

  useEffect(() => {
    const want = pendingItemFocus.current;
    pendingItemFocus.current = null;
    if (openMenu !== null && want !== null) focusItem(want);
  }, [openMenu]);

  const focusTitle = (id: MenuId) => titleRefs.current[id]?.focus();
  /** Opens `id` with the focus on its first or last item. */
  const openWithFocus = (id: MenuId, where: ItemFocus) => {
    if (openMenu === id) {
      focusItem(where);
    } else {
      pendingItemFocus.current = where;
      onOpenMenuChange(id);
    }
  };

  const onTitleKey = (id: MenuId, event: KeyboardEvent<HTMLButtonElement>) => {
    switch (event.key) {
      case 'ArrowRight':
      case 'ArrowLeft': {
        const next = neighbour(id, event.key === 'ArrowRight' ? 1 : -1);
        focusTitle(next);
        if (openMenu !== null) onOpenMenuChange(next);
        break;
      }
      case 'Home':
      case 'End':
        focusTitle((event.key === 'Home' ? MENU_TITLES[0] : MENU_TITLES.at(-1))?.id ?? id);
        break;
      case 'ArrowDown':
      case 'Enter':
      case ' ':
        openWithFocus(id, 'first');
        break;
      case 'ArrowUp':
        openWithFocus(id, 'last');
        break;
      case 'Escape':
        if (openMenu === null) return;
        onOpenMenuChange(null);
        break;
      default:
        return;
    }
    event.preventDefault();
  };

  const onMenuExit = (id: MenuId, how: MenuExit) => {
    if (how === 'next' || how === 'previous') {
      const next = neighbour(id, how === 'next' ? 1 : -1);
      setTabTitle(next);
      pendingItemFocus.current = 'first';
      onOpenMenuChange(next);
      return;
    }
    // Escape and Tab close the menu; the focus goes back to its title (and Tab on from there).
    focusTitle(id);
    onOpenMenuChange(null);
  };

  useEffect(() => {
    if (openMenu === null) return undefined;
    const onPress = (event: MouseEvent) => {
      if (barRef.current && event.target instanceof Node && barRef.current.contains(event.target)) return;
      onOpenMenuChange(null);
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [openMenu, onOpenMenuChange]);

  const choose = (id: MenuId, run: () => void) => {
    // The title holds the focus from here on, so a dialog the item opens hands it back there.
    focusTitle(id);
    run();
    onOpenMenuChange(null);
  };

  return (
    <div
      ref={barRef}
      className="relative z-40 flex h-8 shrink-0 items-center justify-between border-b border-slate-800 bg-[#090b10] px-2 text-xs"
      data-testid="menubar"
    >
      <div className="flex items-center" role="menubar" aria-label="Main menu">
        {MENU_TITLES.map(({ id, title }) => (
          <div key={id} className="relative">
            <button
              ref={(el) => {
                titleRefs.current[id] = el;
              }}
              type="button"
              role="menuitem"
              id={`menu-title-${id}`}
              tabIndex={tabTitle === id ? 0 : -1}
              onFocus={() => setTabTitle(id)}
              onClick={() => onOpenMenuChange(openMenu === id ? null : id)}
              onKeyDown={(event) => onTitleKey(id, event)}
              // Space already opened the menu on its way down; its release must not click it shut.
              onKeyUp={(event) => event.key === ' ' && event.preventDefault()}
              aria-haspopup="menu"
              aria-expanded={openMenu === id}
              className={`rounded px-3 py-1 ${openMenu === id ? 'bg-white/10 text-white' : 'text-slate-400 hover:bg-white/5 hover:text-white'}`}
              data-testid={`menu-${id}`}
            >
              {title}
            </button>
            {openMenu === id && (
              <MenuDropdown
                ref={dropdownRef}
                id={id}
                entries={menuEntries(id, { ...props, host })}
                onChoose={(run) => choose(id, run)}
                onExit={(how) => onMenuExit(id, how)}
              />
            )}
          </div>
        ))}
      </div>

      <StatusPill isRunning={isRunning} failure={props.serverFailure} />
    </div>
  );
}
