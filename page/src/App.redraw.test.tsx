// What the page draws again when nothing or little changes: the system poll must not
// reach the option cards, and the cards must be built as they come into view.
import { act, Profiler } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SystemInfo } from './bridge';
import App from './App';
import { FIRST_CARDS, MORE_CARDS } from './features/editor/OptionsGrid';
import { SYSTEM_INFO_POLL_MS } from './features/system';
import { byTestId, cleanupPage, mountPage } from './test/dom';
import type { DomMount } from './test/dom';

// Every drawing of an option card is counted; the card keeps its own memo rule.
const cardDraws = vi.hoisted(() => ({ count: 0 }));
vi.mock('./features/editor/FlagCard', async (importOriginal) => {
  const React = await import('react');
  const actual = await importOriginal<typeof import('./features/editor/FlagCard')>();
  const inner = (actual.FlagCard as unknown as { type: (p: object) => React.ReactNode }).type;
  const compare = (actual.FlagCard as unknown as { compare: null | ((a: object, b: object) => boolean) }).compare;
  function CountedFlagCard(props: object) {
    cardDraws.count += 1;
    return inner(props);
  }
  return { ...actual, FlagCard: React.memo(CountedFlagCard, compare ?? undefined) };
});

const info = (usedMemGB: number): SystemInfo => ({
  totalMemGB: 32,
  freeMemGB: 32 - usedMemGB,
  usedMemGB,
  cpuModel: 'CPU',
  cpuCores: 8,
  gpus: [{ name: 'Test GPU', vramGB: 8, usedVramGB: 1.5, freeVramGB: 6.5, gpuUtilPercent: 3 }],
});

let dom: DomMount;
let answer: SystemInfo;
let commits: number;

function installHost(): void {
  (globalThis as { orvaneAPI?: unknown }).orvaneAPI = {
    // A fresh object each time, as an answer parsed from the wire is.
    getSystemInfo: () => structuredClone(answer),
    isRunning: () => false,
    scanAssets: () => ({ binaries: [], models: [], projectors: [], loras: [] }),
    onLog: () => () => undefined,
    onStatus: () => () => undefined,
    getSecret: () => null,
    setSecret: () => undefined,
  };
}

async function poll(): Promise<void> {
  await act(async () => {
    vi.advanceTimersByTime(SYSTEM_INFO_POLL_MS);
    for (let i = 0; i < 5; i += 1) await Promise.resolve();
  });
}

const cards = () => dom.container.querySelectorAll('[data-testid="flag-card"]').length;
const shownCount = () => Number(/Showing (\d+)/.exec(byTestId('grid-count', dom.container)!.textContent!)![1]);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
  localStorage.clear();
  answer = info(12);
  commits = 0;
  cardDraws.count = 0;
  installHost();
  dom = mountPage();
});

afterEach(() => {
  cleanupPage(dom);
  vi.useRealTimers();
});

async function mount(): Promise<void> {
  await dom.renderAsync(
    <Profiler id="page" onRender={() => (commits += 1)}>
      <App />
    </Profiler>,
  );
  await act(async () => {
    for (let i = 0; i < 5; i += 1) await Promise.resolve();
  });
}

describe('the system poll', () => {
  it('draws nothing for an answer equal to the last, and only the chips for a changed one', async () => {
    await mount();
    expect(byTestId('chip-ram', dom.container)!.textContent).toBe('RAM: 12GB / 32GB');
    expect(cardDraws.count).toBeGreaterThan(0);

    const commitsBefore = commits;
    cardDraws.count = 0;
    await poll();
    await poll();
    expect(commits).toBe(commitsBefore);
    expect(cardDraws.count).toBe(0);

    answer = info(13.5);
    await poll();
    expect(byTestId('chip-ram', dom.container)!.textContent).toBe('RAM: 13.5GB / 32GB');
    expect(commits).toBe(commitsBefore + 1);
    expect(cardDraws.count).toBe(0);
  });
});

describe('the options grid', () => {
  /** Stands in for the engine's intersection reports: `near()` says the grid's end is close to the view. */
  function watchIntersections() {
    const observers = new Set<{ callback: IntersectionObserverCallback; target: Element | null }>();
    class FakeObserver {
      entry: { callback: IntersectionObserverCallback; target: Element | null };
      constructor(callback: IntersectionObserverCallback) {
        this.entry = { callback, target: null };
        observers.add(this.entry);
      }
      observe(target: Element) {
        this.entry.target = target;
      }
      disconnect() {
        observers.delete(this.entry);
      }
      unobserve() {}
      takeRecords() {
        return [];
      }
    }
    vi.stubGlobal('IntersectionObserver', FakeObserver);
    return {
      near(isIntersecting = true) {
        act(() => {
          for (const o of [...observers]) {
            if (o.target) o.callback([{ isIntersecting, target: o.target } as IntersectionObserverEntry], {} as IntersectionObserver);
          }
        });
      },
    };
  }

  it('builds the first cards at start and the rest as the end comes into view; a new search starts over', async () => {
    const io = watchIntersections();
    await mount();
    const total = shownCount();
    expect(total).toBeGreaterThan(FIRST_CARDS + MORE_CARDS);
    expect(cards()).toBe(FIRST_CARDS);

    io.near(false);
    expect(cards()).toBe(FIRST_CARDS);
    io.near();
    expect(cards()).toBe(FIRST_CARDS + MORE_CARDS);
    for (let i = 0; i < 20 && cards() < total; i += 1) io.near();
    expect(cards()).toBe(total);
    expect(byTestId('grid-more', dom.container)).toBeNull();

    // Switching an option on draws that card alone.
    cardDraws.count = 0;
    act(() => (dom.container.querySelector('[data-testid="flag-switch"]') as HTMLElement).click());
    expect(cardDraws.count).toBe(1);

    const search = byTestId('search-field', dom.container);
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
    act(() => {
      setter.call(search, 'a');
      search!.dispatchEvent(new Event('input', { bubbles: true }));
    });
    expect(cards()).toBe(Math.min(FIRST_CARDS, shownCount()));
  });
});
