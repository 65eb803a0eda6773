import { describe, expect, it } from 'vitest';
import { matchShortcut } from './shortcuts';
import type { ShortcutAction } from './shortcuts';

const press = (key: string, mods: { ctrl?: boolean; shift?: boolean } = {}) =>
  matchShortcut({ key, ctrlKey: mods.ctrl ?? false, shiftKey: mods.shift ?? false });

describe('matchShortcut', () => {
  const cases: [string, string, { ctrl?: boolean; shift?: boolean }, ShortcutAction | null][] = [
    ['Ctrl+Shift+S', 'S', { ctrl: true, shift: true }, 'openVault'],
    ['Ctrl+Shift+S with Caps Lock', 's', { ctrl: true, shift: true }, 'openVault'],
    ['Ctrl+Shift+D', 'D', { ctrl: true, shift: true }, 'openDownloads'],
    ['Ctrl+S saves the profile', 's', { ctrl: true }, 'saveProfile'],
    ['Ctrl+S with Caps Lock', 'S', { ctrl: true }, 'saveProfile'],
    ['Ctrl+O', 'o', { ctrl: true }, 'openModel'],
    ['Ctrl+Shift+O', 'O', { ctrl: true, shift: true }, 'openModel'],
    ['Ctrl+B', 'b', { ctrl: true }, 'selectBinary'],
    ['Ctrl+Shift+B', 'B', { ctrl: true, shift: true }, 'selectBinary'],
    ['Ctrl+T', 't', { ctrl: true }, 'openThemes'],
    ['Ctrl+Shift+T', 'T', { ctrl: true, shift: true }, 'openThemes'],
    ['Ctrl+H', 'h', { ctrl: true }, 'openHelpIngest'],
    ['Ctrl+Shift+H', 'H', { ctrl: true, shift: true }, 'openHelpIngest'],
    ['Ctrl+K', 'k', { ctrl: true }, 'openConnect'],
    ['Ctrl+Shift+K', 'K', { ctrl: true, shift: true }, 'openConnect'],
    ['Ctrl+backquote', '`', { ctrl: true }, 'toggleCommandBar'],
    ['F1', 'F1', {}, 'tabFlags'],
    ['F2', 'F2', {}, 'tabTerminal'],
    ['Ctrl+F2', 'F2', { ctrl: true }, 'tabTerminal'],
    ['Shift+F3', 'F3', { shift: true }, 'tabPlayground'],
    ['D without Ctrl', 'd', { shift: true }, null],
    ['Ctrl+D without Shift', 'd', { ctrl: true }, null],
    ['plain letters', 'o', {}, null],
    ['backquote without Ctrl', '`', {}, null],
    ['Escape', 'Escape', {}, null],
    ['F4', 'F4', {}, null],
    ['a key named like a shortcut letter', 'Tab', { ctrl: true }, null],
  ];

  it.each(cases)('%s', (_name, key, mods, expected) => {
    expect(press(key, mods)).toBe(expected);
  });

  it('ignores Alt and the Windows key', () => {
    expect(matchShortcut({ key: 'o', ctrlKey: true, shiftKey: false, altKey: true, metaKey: true } as never)).toBe(
      'openModel',
    );
    expect(matchShortcut({ key: 'o', ctrlKey: false, shiftKey: false, metaKey: true } as never)).toBeNull();
  });
});
