import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ThemeModal } from './ThemeModal';
import { byTestId, mountPoint, pressKey } from '../../test/dom';
import type { DomMount } from '../../test/dom';

let dom: DomMount;
const q = (id: string) => byTestId(id, dom.container);

beforeEach(() => {
  dom = mountPoint();
});

afterEach(() => {
  dom.cleanup();
});

describe('ThemeModal', () => {
  it('marks only the current card; a click selects without closing', () => {
    const onSelectTheme = vi.fn();
    const onClose = vi.fn();
    dom.render(<ThemeModal isOpen onClose={onClose} currentTheme="dracula" onSelectTheme={onSelectTheme} />);
    expect(dom.container.querySelectorAll('[data-testid^="theme-card-"]')).toHaveLength(7);
    expect(dom.container.querySelectorAll('[data-testid="theme-current-mark"]')).toHaveLength(1);
    expect(q('theme-card-dracula')!.querySelector('[data-testid="theme-current-mark"]')).not.toBeNull();
    act(() => q('theme-card-nord')!.click());
    expect(onSelectTheme).toHaveBeenCalledExactlyOnceWith('nord');
    expect(onClose).not.toHaveBeenCalled();
  });

  it('marks no card for an unknown id, and closes on Escape only while open', () => {
    const onClose = vi.fn();
    dom.render(<ThemeModal isOpen onClose={onClose} currentTheme="gone" onSelectTheme={vi.fn()} />);
    expect(dom.container.querySelectorAll('[data-testid="theme-current-mark"]')).toHaveLength(0);
    pressKey('Escape');
    expect(onClose).toHaveBeenCalledTimes(1);
    dom.render(<ThemeModal isOpen={false} onClose={onClose} currentTheme="gone" onSelectTheme={vi.fn()} />);
    expect(q('theme-modal')).toBeNull();
    pressKey('Escape');
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
