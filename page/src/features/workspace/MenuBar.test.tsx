import { act, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Mock } from 'vitest';
import type { HostPlatform } from '../../bridge/hostPlatform';
import { PRESETS } from '../../catalogue';
import { bindActions } from './actions';
import type { ActionContext } from './actions';
import { MenuBar } from './MenuBar';
import type { MenuId } from './types';
import { byTestId, click, mountPoint } from '../../test/dom';
import type { DomMount } from '../../test/dom';

let dom: DomMount;
let outside: HTMLDivElement;
type Spy = Mock<(value?: unknown) => void>;
const spy = () => vi.fn<(value?: unknown) => void>();
let actions: {
  onOpenModel: Spy;
  onSelectBinary: Spy;
  onExport: Spy;
  onExit: Spy;
  onSelectTab: Spy;
  onOpenDialog: Spy;
  onToggleCommandBar: Spy;
  onResetAllFlags: Spy;
  onApplyPreset: Spy;
  onOpenRepository: Spy;
};

let host: HostPlatform = 'windows';

function Harness() {
  const [openMenu, setOpenMenu] = useState<MenuId | null>(null);
  return (
    <MenuBar
      actions={bindActions({
        activeTab: 'terminal',
        showCommandBar: true,
        isRunning: false,
        modelCount: 0,
        openDialog: actions.onOpenDialog,
        selectTab: actions.onSelectTab,
        exportScript: actions.onExport,
        openModel: actions.onOpenModel,
        selectBinary: actions.onSelectBinary,
        toggleCommandBar: actions.onToggleCommandBar,
        resetAllFlags: actions.onResetAllFlags,
        openRepository: actions.onOpenRepository,
        exit: actions.onExit,
        startServer: vi.fn(),
        stopServer: vi.fn(),
      } satisfies ActionContext)}
      openMenu={openMenu}
      onOpenMenuChange={setOpenMenu}
      isRunning={false}
      presets={PRESETS}
      onApplyPreset={actions.onApplyPreset}
      host={host}
    />
  );
}

const q = (id: string) => byTestId(id, dom.container);
const press = (el: Element) => act(() => void el.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })));
const openDropdowns = () => [...dom.container.querySelectorAll('[role="menu"]')].map((m) => m.getAttribute('data-testid'));

beforeEach(() => {
  actions = {
    onOpenModel: spy(),
    onSelectBinary: spy(),
    onExport: spy(),
    onExit: spy(),
    onSelectTab: spy(),
    onOpenDialog: spy(),
    onToggleCommandBar: spy(),
    onResetAllFlags: spy(),
    onApplyPreset: spy(),
    onOpenRepository: spy(),
  };
  dom = mountPoint();
  outside = document.createElement('div');
  document.body.append(outside);
  dom.render(<Harness />);
});

afterEach(() => {
  dom.cleanup();
  outside.remove();
  host = 'windows';
});

describe('MenuBar', () => {
  it('a title toggles its drop-down, and opening one closes the other', () => {
    click(q('menu-file'));
    expect(openDropdowns()).toEqual(['menu-file-dropdown']);
    click(q('menu-tools'));
    expect(openDropdowns()).toEqual(['menu-tools-dropdown']);
    click(q('menu-tools'));
    expect(openDropdowns()).toEqual([]);
  });

  it('a press outside the bar closes the drop-down; a press inside it does not', () => {
    click(q('menu-view'));
    press(q('menu-view-dropdown')!);
    expect(openDropdowns()).toEqual(['menu-view-dropdown']);
    press(outside);
    expect(openDropdowns()).toEqual([]);
  });

  it('choosing an item runs its action once and closes the drop-down', () => {
    click(q('menu-file'));
    click(q('menuitem-saveProfile'));
    expect(actions.onExport).toHaveBeenCalledExactlyOnceWith('json');
    expect(openDropdowns()).toEqual([]);

    click(q('menu-file'));
    click(q('menuitem-exit'));
    expect(actions.onExit).toHaveBeenCalledTimes(1);
    expect(openDropdowns()).toEqual([]);

    click(q('menu-presets'));
    click(q(`menuitem-preset-${PRESETS[1].id}`));
    expect(actions.onApplyPreset).toHaveBeenCalledExactlyOnceWith(PRESETS[1]);
  });

  it('draws the items and hints of a menu, marking the current tab', () => {
    click(q('menu-view'));
    const texts = [...q('menu-view-dropdown')!.querySelectorAll('[role="menuitem"]')].map((el) => el.textContent);
    expect(texts).toEqual(['Options MatrixF1', 'Logs TerminalF2', 'Chat PlaygroundF3', 'Color Themes...Ctrl+T', 'Hide Command BoxCtrl+`']);
    expect(q('menuitem-tabTerminal')!.className).toContain('font-bold');
    expect(q('menuitem-tabFlags')!.className).not.toContain('font-bold');
    expect(q('status-pill')!.textContent).toBe('STOPPED');
  });

  it.each([
    [
      'file',
      [
        'Open GGUF Model...Ctrl+O',
        'Select Llama Binary...Ctrl+B',
        'Export Windows .BAT...',
        'Export PowerShell .PS1...',
        'Save Profile (.json)...Ctrl+S',
        'ExitAlt+F4',
      ],
    ],
    [
      'tools',
      ['Scan Local Model Vault...Ctrl+Shift+S', 'Ingest from --help...Ctrl+H', 'Add Custom Parameter...', 'Reset All Flags to Default'],
    ],
    ['help', ['llama.cpp GitHub', 'About Orvane...']],
  ])('the %s menu holds its items and hints in order', (menu, expected) => {
    click(q(`menu-${menu}`));
    const texts = [...q(`menu-${menu}-dropdown`)!.querySelectorAll('[role="menuitem"]')].map((el) => el.textContent);
    expect(texts).toEqual(expected);
  });

  it('on a Linux host the File menu exports the shell script first', () => {
    dom.cleanup();
    host = 'posix';
    dom = mountPoint();
    dom.render(<Harness />);
    click(q('menu-file'));
    const texts = [...q('menu-file-dropdown')!.querySelectorAll('[role="menuitem"]')].map((el) => el.textContent);
    expect(texts.slice(2, 5)).toEqual(['Export Bash .SH...', 'Export Windows .BAT...', 'Export PowerShell .PS1...']);
    click(q('menuitem-exportSh'));
    expect(actions.onExport).toHaveBeenCalledExactlyOnceWith('sh');
  });

  it('a menu item opens its dialog through the action table', () => {
    click(q('menu-tools'));
    click(q('menuitem-openVault'));
    expect(actions.onOpenDialog).toHaveBeenCalledExactlyOnceWith('vault');
  });
});

describe('MenuBar from the keyboard', () => {
  const keyOn = (key: string) =>
    act(() => void document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true })));
  const focusedId = () => document.activeElement?.getAttribute('data-testid');

  it('puts only one title in the Tab order, the one last focused', () => {
    const tabbable = () =>
      [...dom.container.querySelectorAll('[role="menubar"] > div > [role="menuitem"]')].filter((t) => (t as HTMLElement).tabIndex === 0);
    expect(tabbable().map((t) => t.getAttribute('data-testid'))).toEqual(['menu-file']);
    act(() => q('menu-file')!.focus());
    keyOn('ArrowLeft');
    expect(focusedId()).toBe('menu-help');
    expect(tabbable().map((t) => t.getAttribute('data-testid'))).toEqual(['menu-help']);
    expect(openDropdowns()).toEqual([]);
  });

  it.each([
    // keys pressed from the File title, the item that has the focus after them, the menu open
    [['ArrowDown'], 'menuitem-openModel', 'file'],
    [['Enter'], 'menuitem-openModel', 'file'],
    [[' '], 'menuitem-openModel', 'file'],
    [['ArrowUp'], 'menuitem-exit', 'file'],
    [['ArrowDown', 'ArrowDown', 'ArrowDown'], 'menuitem-exportBat', 'file'],
    [['ArrowDown', 'ArrowUp'], 'menuitem-exit', 'file'],
    [['ArrowDown', 'End', 'ArrowDown'], 'menuitem-openModel', 'file'],
    [['ArrowDown', 'ArrowRight'], 'menuitem-tabFlags', 'view'],
    [['ArrowDown', 'ArrowLeft', 'ArrowDown'], 'menuitem-openAbout', 'help'],
  ])('%j moves to %s, skipping separators', (keys, expected, menu) => {
    act(() => q('menu-file')!.focus());
    for (const k of keys) keyOn(k);
    expect(focusedId()).toBe(expected);
    expect(openDropdowns()).toEqual([`menu-${menu}-dropdown`]);
  });

  it('Escape closes the menu and gives the focus back to its title', () => {
    act(() => q('menu-tools')!.focus());
    keyOn('ArrowDown');
    keyOn('ArrowDown');
    expect(focusedId()).toBe('menuitem-openHelpIngest');
    keyOn('Escape');
    expect(openDropdowns()).toEqual([]);
    expect(focusedId()).toBe('menu-tools');
  });

  it('an item chosen from the keyboard runs once and leaves the focus on its title', () => {
    act(() => q('menu-view')!.focus());
    keyOn('ArrowDown');
    keyOn('ArrowDown');
    // Enter on a focused button clicks it.
    act(() => (document.activeElement as HTMLElement).click());
    expect(actions.onSelectTab).toHaveBeenCalledExactlyOnceWith('terminal');
    expect(openDropdowns()).toEqual([]);
    expect(focusedId()).toBe('menu-view');
  });
});
