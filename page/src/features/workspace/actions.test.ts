import { describe, expect, it, vi } from 'vitest';
import { ACTIONS, bindActions, matchShortcut, SERVER_BUTTON_ACTIONS } from './actions';
import type { ActionContext, ActionId, ActionRecord } from './actions';

const press = (key: string, mods: { ctrl?: boolean; shift?: boolean } = {}) =>
  matchShortcut({ key, ctrlKey: mods.ctrl ?? false, shiftKey: mods.shift ?? false });

describe('matchShortcut', () => {
  const cases: [string, string, { ctrl?: boolean; shift?: boolean }, ActionId | null][] = [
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
    expect(matchShortcut({ key: 'o', ctrlKey: true, shiftKey: false, altKey: true, metaKey: true } as never)).toBe('openModel');
    expect(matchShortcut({ key: 'o', ctrlKey: false, shiftKey: false, metaKey: true } as never)).toBeNull();
  });
});

describe('the action table', () => {
  const context = (over: Partial<ActionContext> = {}): ActionContext => ({
    activeTab: 'flags',
    showCommandBar: false,
    isRunning: false,
    modelCount: 0,
    openDialog: vi.fn(),
    selectTab: vi.fn(),
    exportScript: vi.fn(),
    openModel: vi.fn(),
    selectBinary: vi.fn(),
    toggleCommandBar: vi.fn(),
    resetAllFlags: vi.fn(),
    openRepository: vi.fn(),
    exit: vi.fn(),
    startServer: vi.fn(),
    stopServer: vi.fn(),
    ...over,
  });

  it('every hint the page handles is the key press that runs its action', () => {
    const handled = ACTIONS.filter((a: ActionRecord) => a.keys && !a.keys.byWindow);
    expect(handled.length).toBeGreaterThan(0);
    for (const action of handled) {
      const keys = (action as ActionRecord).keys!;
      expect(matchShortcut({ key: keys.key, ctrlKey: keys.ctrl === true, shiftKey: keys.shift === true })).toBe(action.id);
    }
  });

  it('a window-system hint is shown but not taken from the window', () => {
    expect(bindActions(context()).hint('exit')).toBe('Alt+F4');
    expect(matchShortcut({ key: 'F4', ctrlKey: false, shiftKey: false })).toBeNull();
  });

  it('runs an enabled action with the current state and leaves a disabled one alone', () => {
    const stopped = context();
    bindActions(stopped).run('stopServer');
    bindActions(stopped).run('startServer');
    expect(stopped.stopServer).not.toHaveBeenCalled();
    expect(stopped.startServer).toHaveBeenCalledTimes(1);

    const running = context({ isRunning: true, showCommandBar: true, activeTab: 'terminal' });
    const table = bindActions(running);
    table.run('startServer');
    expect(running.startServer).not.toHaveBeenCalled();
    expect(table.isEnabled('stopServer')).toBe(true);
    expect(table.label('toggleCommandBar')).toBe('Hide Command Box');
    expect(table.isCurrent('tabTerminal')).toBe(true);
    expect(table.isCurrent('tabFlags')).toBe(false);
    table.run('openVault');
    table.run('saveProfile');
    expect(running.openDialog).toHaveBeenCalledExactlyOnceWith('vault');
    expect(running.exportScript).toHaveBeenCalledExactlyOnceWith('json');
  });

  it('gives the header its captions, figures and the server action that can run', () => {
    const stopped = bindActions(context({ modelCount: 3 }));
    expect([stopped.caption('openVault'), stopped.badge('openVault'), stopped.label('openVault')]).toEqual([
      'Vault',
      '(3)',
      'Scan Local Model Vault...',
    ]);
    expect([stopped.caption('openDownloads'), stopped.badge('openDownloads')]).toEqual(['Get Models', undefined]);
    expect(stopped.firstEnabled(SERVER_BUTTON_ACTIONS)).toBe('startServer');
    expect(bindActions(context({ isRunning: true })).firstEnabled(SERVER_BUTTON_ACTIONS)).toBe('stopServer');
  });
});
