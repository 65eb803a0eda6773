/** What a window-wide shortcut does. */
export type ShortcutAction =
  | 'openVault'
  | 'openDownloads'
  | 'saveProfile'
  | 'openModel'
  | 'selectBinary'
  | 'openThemes'
  | 'openHelpIngest'
  | 'openConnect'
  | 'toggleCommandBar'
  | 'tabFlags'
  | 'tabTerminal'
  | 'tabPlayground';

/** The parts of a key press the shortcuts look at. Alt and the Windows key are not among them. */
export interface ShortcutKey {
  key: string;
  ctrlKey: boolean;
  shiftKey: boolean;
}

interface ShortcutRow {
  test: (key: string, ctrl: boolean, shift: boolean) => boolean;
  action: ShortcutAction;
}

/**
 * Tested in order; the first row that matches wins. Letters are compared
 * lower-cased, so Caps Lock and Shift make no difference where Shift is not
 * part of the test. Ctrl+S without Shift saves the profile, as the File menu's
 * hint says; with Shift it opens the vault.
 */
const SHORTCUT_ROWS: readonly ShortcutRow[] = [
  { test: (k, c, s) => c && s && k === 's', action: 'openVault' },
  { test: (k, c, s) => c && s && k === 'd', action: 'openDownloads' },
  { test: (k, c, s) => c && !s && k === 's', action: 'saveProfile' },
  { test: (k, c) => c && k === 'o', action: 'openModel' },
  { test: (k, c) => c && k === 'b', action: 'selectBinary' },
  { test: (k, c) => c && k === 't', action: 'openThemes' },
  { test: (k, c) => c && k === 'h', action: 'openHelpIngest' },
  { test: (k, c) => c && k === 'k', action: 'openConnect' },
  { test: (k, c) => c && k === '`', action: 'toggleCommandBar' },
  { test: (k) => k === 'f1', action: 'tabFlags' },
  { test: (k) => k === 'f2', action: 'tabTerminal' },
  { test: (k) => k === 'f3', action: 'tabPlayground' },
];

/** The action of a key press, or null when it matches no shortcut (it then keeps its default). */
export function matchShortcut(event: ShortcutKey): ShortcutAction | null {
  const key = typeof event.key === 'string' ? event.key.toLowerCase() : '';
  const row = SHORTCUT_ROWS.find((r) => r.test(key, event.ctrlKey, event.shiftKey));
  return row ? row.action : null;
}
