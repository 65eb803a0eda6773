import { ExternalLink, Palette } from 'lucide-react';
import type { LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import type { HostPlatform } from '../../bridge/hostPlatform';
import type { Preset } from '../../catalogue';
import type { ActionId, ActionTable } from './actions';
import type { MenuId } from './types';

/** How an item is drawn: like any item, rose under the pointer, rose always, or as the current tab. */
export type Tone = 'normal' | 'danger' | 'rose' | 'current';

/** One drawn item of a drop-down. */
export type MenuEntry = 'separator' | { key: string; label: ReactNode; hint?: string; tone?: Tone; disabled?: boolean; run: () => void };

/** Where an action sits in a menu, and how it is drawn there. */
type MenuSlot = 'separator' | { action: ActionId; tone?: Tone; icon?: 'before' | 'after'; Icon?: LucideIcon };

export const MENU_TITLES: readonly { id: MenuId; title: string }[] = [
  { id: 'file', title: 'File' },
  { id: 'view', title: 'View' },
  { id: 'tools', title: 'Tools' },
  { id: 'presets', title: 'Presets' },
  { id: 'help', title: 'Help' },
];

// The scripts the File menu exports: a Linux host's own shell script comes first.
const EXPORTS: Readonly<Record<HostPlatform, readonly MenuSlot[]>> = {
  windows: [{ action: 'exportBat' }, { action: 'exportPs1' }],
  posix: [{ action: 'exportSh' }, { action: 'exportBat' }, { action: 'exportPs1' }],
};

function layout(id: Exclude<MenuId, 'presets'>, host: HostPlatform): readonly MenuSlot[] {
  switch (id) {
    case 'file':
      return [
        { action: 'openModel' },
        { action: 'selectBinary' },
        'separator',
        ...EXPORTS[host],
        { action: 'saveProfile' },
        'separator',
        { action: 'exit', tone: 'danger' },
      ];
    case 'view':
      return [
        { action: 'tabFlags' },
        { action: 'tabTerminal' },
        { action: 'tabPlayground' },
        'separator',
        { action: 'openThemes', icon: 'before', Icon: Palette },
        { action: 'toggleCommandBar' },
      ];
    case 'tools':
      return [
        { action: 'openVault' },
        { action: 'openHelpIngest' },
        { action: 'openCustomFlag' },
        'separator',
        { action: 'resetAllFlags', tone: 'rose' },
      ];
    case 'help':
      return [{ action: 'openRepository', icon: 'after', Icon: ExternalLink }, 'separator', { action: 'openAbout' }];
  }
}

function slotLabel(text: string, slot: Exclude<MenuSlot, 'separator'>): ReactNode {
  const { Icon, icon } = slot;
  if (!Icon) return text;
  return (
    <span className="flex items-center gap-2">
      {icon === 'before' && <Icon size={13} aria-hidden />}
      {text}
      {icon === 'after' && <Icon size={12} aria-hidden />}
    </span>
  );
}

export interface MenuSource {
  actions: ActionTable;
  host: HostPlatform;
  presets: readonly Preset[];
  onApplyPreset: (preset: Preset) => void;
}

/** The items of one menu, as they are drawn now. */
export function menuEntries(id: MenuId, source: MenuSource): MenuEntry[] {
  if (id === 'presets') {
    return source.presets.map((preset) => ({
      key: `preset-${preset.id}`,
      label: (
        <span className="flex min-w-0 flex-col">
          <span className="font-semibold">{preset.name}</span>
          <span className="truncate text-[10px] opacity-80">{preset.description}</span>
        </span>
      ),
      run: () => source.onApplyPreset(preset),
    }));
  }
  const { actions } = source;
  return layout(id, source.host).map((slot) =>
    slot === 'separator'
      ? slot
      : {
          key: slot.action,
          label: slotLabel(actions.label(slot.action), slot),
          hint: actions.hint(slot.action),
          tone: actions.isCurrent(slot.action) ? 'current' : (slot.tone ?? 'normal'),
          disabled: !actions.isEnabled(slot.action),
          run: () => actions.run(slot.action),
        },
  );
}
