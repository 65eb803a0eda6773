import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import App from './App';
import { accessibleName, byTestId, interactiveControls, cleanupPage, mountPage } from './test/dom';
import type { DomMount } from './test/dom';

vi.mock('./catalogue/flags', async (importOriginal) => (await import('./test/smallCatalogue')).smallFlagsModule(await importOriginal()));

let dom: DomMount;
let calls: string[];

/** A host on window.orvaneAPI that records which methods the page calls. */
function installHost(): void {
  const record =
    <T,>(name: string, answer: T) =>
    () => {
      calls.push(name);
      return answer;
    };
  (globalThis as { orvaneAPI?: unknown }).orvaneAPI = {
    getSystemInfo: record('getSystemInfo', {
      totalMemGB: 32,
      freeMemGB: 20,
      usedMemGB: 12,
      cpuModel: 'CPU',
      cpuCores: 8,
      gpus: [{ name: 'Test GPU', vramGB: 8, usedVramGB: 1.5, freeVramGB: 6.5, gpuUtilPercent: 3 }],
    }),
    isRunning: record('isRunning', false),
    scanAssets: record('scanAssets', { binaries: [], models: [], projectors: [], loras: [] }),
    onLog: record('onLog', () => undefined),
    onStatus: record('onStatus', () => undefined),
    getSecret: () => null,
    setSecret: () => undefined,
  };
}

const q = (id: string) => byTestId(id, dom.container);
const key = (init: KeyboardEventInit) =>
  act(() => void window.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init })));

async function mount(): Promise<void> {
  await dom.renderAsync(<App />);
}

beforeEach(() => {
  calls = [];
  localStorage.clear();
  installHost();
  dom = mountPage();
});

afterEach(() => {
  cleanupPage(dom);
});

describe('App', () => {
  it('asks for the system, the running state and the scan, then subscribes, in that order at start', async () => {
    await mount();
    const startup = calls.filter((c) => ['getSystemInfo', 'isRunning', 'scanAssets', 'onLog', 'onStatus'].includes(c));
    expect(startup).toEqual(['getSystemInfo', 'isRunning', 'scanAssets', 'onLog', 'onStatus']);
    expect(q('chip-cpu')!.textContent).toBe('CPU: 8 Cores');
    expect(q('chip-gpu-vram')!.textContent).toBe('1.5GB / 8GB(3%)');
  });

  it.each([
    ['dracula', 'dracula', 'dracula'],
    ['no-such-theme', 'noir', 'no-such-theme'],
  ])('draws the stored theme %j at start', async (stored, drawn, kept) => {
    localStorage.setItem('orvane_theme', stored);
    await mount();
    expect(document.documentElement.getAttribute('data-theme')).toBe(drawn);
    expect(localStorage.getItem('orvane_theme')).toBe(kept);
  });

  it('opens dialogs from shortcuts over one another; one Escape closes the five that listen', async () => {
    await mount();
    act(() => q('menu-help')!.click());
    act(() => q('menuitem-about')!.click());
    const ctrlT = new KeyboardEvent('keydown', { key: 't', ctrlKey: true, cancelable: true });
    act(() => void window.dispatchEvent(ctrlT));
    expect(ctrlT.defaultPrevented).toBe(true);
    key({ key: 'K', ctrlKey: true, shiftKey: true });
    expect(q('about-modal')).not.toBeNull();
    expect(q('theme-modal')).not.toBeNull();
    expect(dom.container.textContent).toContain('Connect External Apps & Tools');
    key({ key: 'Escape' });
    expect(q('about-modal')).toBeNull();
    expect(q('theme-modal')).toBeNull();
    expect(dom.container.textContent).toContain('Connect External Apps & Tools');
  });

  it('switches the work area with F1 to F3, keeping only the current view', async () => {
    await mount();
    key({ key: 'F2', ctrlKey: true });
    expect(q('tab-terminal')!.getAttribute('aria-selected')).toBe('true');
    expect(q('work-area')!.textContent).toContain('Console Stream & Process Logs');
    key({ key: 'F1' });
    expect(q('work-area')!.textContent).not.toContain('Console Stream & Process Logs');
    const plain = new KeyboardEvent('keydown', { key: 'x', cancelable: true });
    act(() => void window.dispatchEvent(plain));
    expect(plain.defaultPrevented).toBe(false);
  });

  it("a card's Browse opens the dialog of its kind with the option's types and stores the answer in that option", async () => {
    const host = (globalThis as { orvaneAPI?: Record<string, unknown> }).orvaneAPI!;
    const openFile = vi.fn(async () => '/models/qwen.gguf');
    const openDirectory = vi.fn(async () => '/srv/models');
    Object.assign(host, { openFile, openDirectory });
    await mount();
    const browse = (id: string) => dom.container.querySelector(`[data-flag-id="${id}"] [data-testid="browse"]`) as HTMLElement;
    await act(async () => browse('model').click());
    await act(async () => browse('models_dir').click());
    expect(openFile.mock.calls).toEqual([[{ filters: [{ name: 'GGUF Models', extensions: ['gguf'] }] }]]);
    expect(openDirectory).toHaveBeenCalledTimes(1);
    const stored = () => JSON.parse(localStorage.getItem('orvane_flag_values')!);
    expect(stored()).toMatchObject({ model: '/models/qwen.gguf', models_dir: '/srv/models' });
    expect(JSON.parse(localStorage.getItem('orvane_enabled_flags')!)).toMatchObject({ model: true, models_dir: true });
  });

  it('names every control of the window, on each tab and in each dialog', async () => {
    await mount();
    const unnamed = () =>
      interactiveControls(dom.container)
        .filter((el) => accessibleName(el) === '')
        .map((el) => el.getAttribute('data-testid') ?? el.outerHTML.slice(0, 80));
    expect(accessibleName(q('binary-select')!)).toBe('Binary Executable');
    expect(accessibleName(q('model-select')!)).toBe('Model Weights (-m)');
    for (const tab of ['F1', 'F2', 'F3']) {
      key({ key: tab });
      expect([tab, ...unnamed()]).toEqual([tab]);
    }
    // Every dialog open at once, one above the other.
    for (const open of [{ key: 's', shiftKey: true }, { key: 'd', shiftKey: true }, { key: 't' }, { key: 'h' }, { key: 'k' }]) {
      key({ ctrlKey: true, ...open });
    }
    act(() => q('menu-tools')!.click());
    act(() => q('menuitem-custom-flag')!.click());
    act(() => q('menu-help')!.click());
    act(() => q('menuitem-about')!.click());
    expect(dom.container.querySelectorAll('[role="dialog"]')).toHaveLength(7);
    expect(unnamed()).toEqual([]);
    // The whole window drawn several times over: a generous hang limit, not a speed goal.
  }, 60_000);
});
