import { act } from 'react';
import type { ComponentProps } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import App from './App';
import { PRESETS } from './catalogue';
import { byTestId, click, cleanupPage, mountPage } from './test/dom';
import type { DomMount } from './test/dom';

vi.mock('./catalogue/flags', async (importOriginal) => (await import('./test/smallCatalogue')).smallFlagsModule(await importOriginal()));

// Counts how often the option grid is drawn, whatever the page does around it.
const gridRenders = vi.hoisted(() => ({ count: 0 }));
vi.mock('./features/editor/OptionsGrid', async (importOriginal) => {
  const real = await importOriginal<typeof import('./features/editor/OptionsGrid')>();
  const Real = real.OptionsGrid;
  function CountedGrid(props: ComponentProps<typeof Real>) {
    gridRenders.count += 1;
    return <Real {...props} />;
  }
  return { ...real, OptionsGrid: CountedGrid };
});

let dom: DomMount;
let logListener: ((event: unknown) => void) | null;

beforeEach(() => {
  logListener = null;
  localStorage.clear();
  (globalThis as { orvaneAPI?: unknown }).orvaneAPI = {
    getSystemInfo: () => ({ totalMemGB: 32, freeMemGB: 20, usedMemGB: 12, cpuModel: 'CPU', cpuCores: 8, gpus: [] }),
    isRunning: () => false,
    scanAssets: () => ({ binaries: [], models: [], projectors: [], loras: [] }),
    onLog: (listener: (event: unknown) => void) => {
      logListener = listener;
      return () => undefined;
    },
    onStatus: () => () => undefined,
    getSecret: () => null,
    setSecret: () => undefined,
  };
  dom = mountPage();
});

afterEach(() => {
  cleanupPage(dom);
});

const settle = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 150)));

describe('what the option grid draws again', () => {
  it('a console line and a change of theme leave the option grid as it was', async () => {
    await dom.renderAsync(<App />);
    await settle();
    expect(logListener).not.toBeNull();
    expect(byTestId('option-editor', dom.container)).not.toBeNull();

    gridRenders.count = 0;
    await act(async () => logListener!({ type: 'stdout', text: 'main: server is listening' }));
    await settle();
    const afterLine = gridRenders.count;

    gridRenders.count = 0;
    await act(
      async () => void window.dispatchEvent(new KeyboardEvent('keydown', { key: 't', ctrlKey: true, bubbles: true, cancelable: true })),
    );
    const opening = gridRenders.count;
    gridRenders.count = 0;
    click(byTestId('theme-card-dracula', document.body));
    await settle();
    expect(document.documentElement.getAttribute('data-theme')).toBe('dracula');
    const afterTheme = gridRenders.count;

    expect({ afterLine, opening, afterTheme }).toEqual({ afterLine: 0, opening: 0, afterTheme: 0 });

    // A change of what the grid shows does draw it again.
    click(byTestId('theme-modal-done', document.body));
    gridRenders.count = 0;
    click(byTestId('menu-presets', dom.container));
    click(byTestId(`menuitem-preset-${PRESETS[0].id}`, dom.container));
    expect(gridRenders.count).toBeGreaterThan(0);
  });
});
