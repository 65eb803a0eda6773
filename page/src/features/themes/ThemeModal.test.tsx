import { act } from 'react';
import { createRoot } from 'react-dom/client';
import type { Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ThemeModal } from './ThemeModal';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLDivElement;
let root: Root;
const q = (id: string) => container.querySelector(`[data-testid="${id}"]`) as HTMLElement | null;

beforeEach(() => {
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

describe('ThemeModal', () => {
  it('marks only the current card; a click selects without closing', () => {
    const onSelectTheme = vi.fn();
    const onClose = vi.fn();
    act(() => root.render(<ThemeModal isOpen onClose={onClose} currentTheme="dracula" onSelectTheme={onSelectTheme} />));
    expect(container.querySelectorAll('[data-testid^="theme-card-"]')).toHaveLength(7);
    expect(container.querySelectorAll('[data-testid="theme-current-mark"]')).toHaveLength(1);
    expect(q('theme-card-dracula')!.querySelector('[data-testid="theme-current-mark"]')).not.toBeNull();
    act(() => q('theme-card-nord')!.click());
    expect(onSelectTheme).toHaveBeenCalledExactlyOnceWith('nord');
    expect(onClose).not.toHaveBeenCalled();
  });

  it('marks no card for an unknown id, and closes on Escape only while open', () => {
    const onClose = vi.fn();
    act(() => root.render(<ThemeModal isOpen onClose={onClose} currentTheme="gone" onSelectTheme={vi.fn()} />));
    expect(container.querySelectorAll('[data-testid="theme-current-mark"]')).toHaveLength(0);
    act(() => void window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })));
    expect(onClose).toHaveBeenCalledTimes(1);
    act(() => root.render(<ThemeModal isOpen={false} onClose={onClose} currentTheme="gone" onSelectTheme={vi.fn()} />));
    expect(q('theme-modal')).toBeNull();
    act(() => void window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })));
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
