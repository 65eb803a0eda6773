import { useEffect, useRef, useState } from 'react';
import type { KeyboardEvent, ReactNode } from 'react';
import { ExternalLink, Palette } from 'lucide-react';
import type { LucideIcon } from 'lucide-react';
import type { Preset } from '../../catalogue';
import type { ActionId, ActionTable } from './actions';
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
}

type Tone = 'normal' | 'danger' | 'rose' | 'current';

type MenuEntry = 'separator' | { key: string; label: ReactNode; hint?: string; tone?: Tone; disabled?: boolean; run: () => void };

/** Where an action sits in a menu: its item key, and how it is drawn there. */
type MenuSlot = 'separator' | { action: ActionId; key: string; tone?: Tone; icon?: 'before' | 'after'; Icon?: LucideIcon };

const MENU_TITLES: readonly { id: MenuId; title: string }[] = [
  { id: 'file', title: 'File' },
  { id: 'view', title: 'View' },
  { id: 'tools', title: 'Tools' },
  { id: 'presets', title: 'Presets' },
  { id: 'help', title: 'Help' },
];

const MENU_LAYOUT: Readonly<Record<Exclude<MenuId, 'presets'>, readonly MenuSlot[]>> = {
  file: [
    { action: 'openModel', key: 'open-model' },
    { action: 'selectBinary', key: 'select-binary' },
    'separator',
    { action: 'exportBat', key: 'export-bat' },
    { action: 'exportPs1', key: 'export-ps1' },
    { action: 'saveProfile', key: 'save-profile' },
    'separator',
    { action: 'exit', key: 'exit', tone: 'danger' },
  ],
  view: [
    { action: 'tabFlags', key: 'tab-flags' },
    { action: 'tabTerminal', key: 'tab-terminal' },
    { action: 'tabPlayground', key: 'tab-playground' },
    'separator',
    { action: 'openThemes', key: 'themes', icon: 'before', Icon: Palette },
    { action: 'toggleCommandBar', key: 'command-box' },
  ],
  tools: [
    { action: 'openVault', key: 'vault' },
    { action: 'openHelpIngest', key: 'help-ingest' },
    { action: 'openCustomFlag', key: 'custom-flag' },
    'separator',
    { action: 'resetAllFlags', key: 'reset-all', tone: 'rose' },
  ],
  help: [
    { action: 'openRepository', key: 'repository', icon: 'after', Icon: ExternalLink },
    'separator',
    { action: 'openAbout', key: 'about' },
  ],
};

function slotLabel(text: string, slot: Exclude<MenuSlot, 'separator'>): ReactNode {
  const { Icon, icon } = slot;
  if (!Icon) return text;
  return icon === 'before' ? (
    <span className="flex items-center gap-2">
      <Icon size={13} aria-hidden />
      {text}
    </span>
  ) : (
    <span className="flex items-center gap-2">
      {text}
      <Icon size={12} aria-hidden />
    </span>
  );
}

function menuEntries(id: MenuId, p: MenuBarProps): MenuEntry[] {
  if (id === 'presets') {
    return p.presets.map((preset) => ({
      key: `preset-${preset.id}`,
      label: (
        <span className="flex min-w-0 flex-col">
          <span className="font-semibold">{preset.name}</span>
          <span className="truncate text-[10px] opacity-70">{preset.description}</span>
        </span>
      ),
      run: () => p.onApplyPreset(preset),
    }));
  }
  const { actions } = p;
  return MENU_LAYOUT[id].map((slot) =>
    slot === 'separator'
      ? slot
      : {
          key: slot.key,
          label: slotLabel(actions.label(slot.action), slot),
          hint: actions.hint(slot.action),
          tone: actions.isCurrent(slot.action) ? 'current' : (slot.tone ?? 'normal'),
          disabled: !actions.isEnabled(slot.action),
          run: () => actions.run(slot.action),
        },
  );
}

const TONE_CLASSES: Record<Tone, string> = {
  // The pointer's amber with black text is the same in every theme, so neither
  // these nor the current tab's accent text use the re-coloured amber classes.
  normal: 'text-slate-300 hover:bg-[#f59e0b] hover:text-black',
  current: 'font-bold text-[color:var(--accent)] hover:bg-[#f59e0b] hover:text-black',
  // "Exit" looks like any item until the pointer is on it; Reset is drawn in rose always.
  danger: 'text-slate-300 hover:bg-rose-600 hover:text-white',
  rose: 'text-rose-400 hover:bg-rose-600 hover:text-white',
};

/** The items of an open drop-down that the arrow keys stop at (disabled ones are passed over). */
function menuItems(menu: Element | null | undefined): HTMLElement[] {
  return menu ? [...menu.querySelectorAll<HTMLElement>('[role="menuitem"]:not([aria-disabled="true"]):not(:disabled)')] : [];
}

/** Which item of a drop-down gets the focus once it is drawn. */
type ItemFocus = 'first' | 'last' | null;

/**
 * The menu bar: five drop-down menus on the left, the server's status on the right.
 * From the keyboard it works as a desktop menu bar: one title is in the Tab order,
 * Left/Right go between titles (or between open menus), Down/Up/Enter/Space open a
 * menu, the arrows move between its items, Enter or Space runs one, and Escape
 * closes the menu and gives the focus back to its title.
 */
export function MenuBar(props: MenuBarProps) {
  const { openMenu, onOpenMenuChange, isRunning } = props;
  const barRef = useRef<HTMLDivElement>(null);
  const titleRefs = useRef<Partial<Record<MenuId, HTMLButtonElement | null>>>({});
  const pendingItemFocus = useRef<ItemFocus>(null);
  // The title that Tab reaches: the one last focused.
  const [tabTitle, setTabTitle] = useState<MenuId>('file');

  useEffect(() => {
    const want = pendingItemFocus.current;
    pendingItemFocus.current = null;
    if (openMenu === null || want === null) return;
    const items = menuItems(barRef.current?.querySelector(`[data-testid="menu-${openMenu}-dropdown"]`));
    (want === 'first' ? items[0] : items[items.length - 1])?.focus();
  }, [openMenu]);

  const focusTitle = (id: MenuId) => titleRefs.current[id]?.focus();
  const neighbour = (id: MenuId, step: number): MenuId => {
    const i = MENU_TITLES.findIndex((t) => t.id === id);
    return MENU_TITLES[(i + step + MENU_TITLES.length) % MENU_TITLES.length]?.id ?? id;
  };
  /** Opens `id` with the focus on its first or last item. */
  const openWithFocus = (id: MenuId, where: Exclude<ItemFocus, null>) => {
    pendingItemFocus.current = where;
    if (openMenu === id) {
      const items = menuItems(barRef.current?.querySelector(`[data-testid="menu-${id}-dropdown"]`));
      pendingItemFocus.current = null;
      (where === 'first' ? items[0] : items[items.length - 1])?.focus();
    } else {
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

  const onMenuKey = (id: MenuId, event: KeyboardEvent<HTMLDivElement>) => {
    const items = menuItems(event.currentTarget);
    const at = items.findIndex((item) => item === document.activeElement);
    const move = (index: number) => items[(index + items.length) % items.length]?.focus();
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
      case 'ArrowRight':
      case 'ArrowLeft': {
        const next = neighbour(id, event.key === 'ArrowRight' ? 1 : -1);
        setTabTitle(next);
        pendingItemFocus.current = 'first';
        onOpenMenuChange(next);
        break;
      }
      case 'Escape':
        focusTitle(id);
        onOpenMenuChange(null);
        break;
      case 'Tab':
        // Leave the menu closed; Tab goes on from its title.
        focusTitle(id);
        onOpenMenuChange(null);
        return;
      default:
        return;
    }
    event.preventDefault();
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
              className={`rounded px-3 py-1 ${
                openMenu === id ? 'bg-white/10 text-white' : 'text-slate-400 hover:bg-white/5 hover:text-white'
              }`}
              data-testid={`menu-${id}`}
            >
              {title}
            </button>
            {openMenu === id && (
              // The focus moves between the items, as in a desktop menu; the menu itself takes none.
              // eslint-disable-next-line jsx-a11y/interactive-supports-focus
              <div
                role="menu"
                aria-labelledby={`menu-title-${id}`}
                onKeyDown={(event) => onMenuKey(id, event)}
                className={`absolute left-0 top-full mt-1 rounded-md border border-slate-700/60 bg-[#0f131c] py-1 shadow-2xl shadow-black/80 ${
                  id === 'presets' ? 'w-80' : 'w-64'
                }`}
                data-testid={`menu-${id}-dropdown`}
              >
                {menuEntries(id, props).map((entry, i) =>
                  entry === 'separator' ? (
                    <div key={`sep-${i}`} role="separator" className="my-1 border-t border-slate-800" />
                  ) : (
                    <button
                      key={entry.key}
                      type="button"
                      role="menuitem"
                      tabIndex={-1}
                      aria-disabled={entry.disabled || undefined}
                      onClick={() => !entry.disabled && choose(id, entry.run)}
                      className={`group flex w-full items-center justify-between gap-4 px-3 py-1.5 text-left ${
                        TONE_CLASSES[entry.tone ?? 'normal']
                      }`}
                      data-testid={`menuitem-${entry.key}`}
                    >
                      <span className="min-w-0 flex-1">{entry.label}</span>
                      {entry.hint && (
                        <span className="shrink-0 font-mono text-[10px] text-slate-500 group-hover:text-current">{entry.hint}</span>
                      )}
                    </button>
                  ),
                )}
              </div>
            )}
          </div>
        ))}
      </div>

      <div className="flex items-center gap-2 pr-2">
        <span className="text-slate-500">Status:</span>
        {isRunning ? (
          <span
            className="flex items-center gap-1.5 rounded-full border border-emerald-500/30 bg-emerald-500/10 px-2 py-0.5 font-mono text-[10px] font-bold text-emerald-400"
            data-testid="status-pill"
          >
            <span className="h-1.5 w-1.5 live-pulse rounded-full bg-emerald-400" aria-hidden />
            RUNNING
          </span>
        ) : props.serverFailure ? (
          <span
            className="flex items-center gap-1.5 rounded-full border border-red-500/40 bg-red-500/10 px-2 py-0.5 font-mono text-[10px] font-bold text-red-400"
            data-testid="status-pill"
            data-state="failed"
          >
            <span className="h-1.5 w-1.5 rounded-full bg-red-400" aria-hidden />
            FAILED ({props.serverFailure})
          </span>
        ) : (
          <span
            className="flex items-center gap-1.5 rounded-full border border-slate-700 bg-slate-800/40 px-2 py-0.5 font-mono text-[10px] font-bold text-slate-400"
            data-testid="status-pill"
          >
            <span className="h-1.5 w-1.5 rounded-full bg-slate-500" aria-hidden />
            STOPPED
          </span>
        )}
      </div>
    </div>
  );
}
