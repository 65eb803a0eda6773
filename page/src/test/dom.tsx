// Helpers for the page's jsdom tests: a mount point drawn with react-dom/client
// inside act, lookups by test id, and user-like clicks, key presses and typing.
import { act } from 'react';
import type { ReactNode } from 'react';
import { createRoot } from 'react-dom/client';
import type { Root } from 'react-dom/client';
import { vi } from 'vitest';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface DomMount {
  /** The element everything is drawn into. */
  readonly container: HTMLDivElement;
  /** Draws `ui` (again) inside act. */
  render(ui: ReactNode): void;
  /** Draws `ui` inside an async act, so answers started while drawing can arrive. */
  renderAsync(ui: ReactNode): Promise<void>;
  /** Unmounts what is drawn; the container stays and takes the next render. */
  unmount(): void;
  /** Unmounts and takes the container out of the document (for afterEach). */
  cleanup(): void;
}

/**
 * A fresh container with a React root. It is put in the document unless
 * `attached` is false (dialogs and outside clicks need it there).
 */
export function mountPoint({ attached = true }: { attached?: boolean } = {}): DomMount {
  const container = document.createElement('div');
  if (attached) document.body.appendChild(container);
  let root: Root = createRoot(container);
  return {
    container,
    render: (ui) => act(() => root.render(ui)),
    renderAsync: (ui) => act(async () => root.render(ui)),
    unmount: () => {
      act(() => root.unmount());
      root = createRoot(container);
    },
    cleanup: () => {
      act(() => root.unmount());
      container.remove();
    },
  };
}

/** The first element with this test id under `within` (the whole document unless given), or null. */
export function byTestId(id: string, within: ParentNode = document): HTMLElement | null {
  return within.querySelector<HTMLElement>(`[data-testid="${id}"]`);
}

/** Sets a field's value the way typing does, so React sees the change. */
export function typeInto(element: Element | null, text: string): void {
  const field = element as HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement;
  const proto = Object.getPrototypeOf(field) as object;
  const setter = Object.getOwnPropertyDescriptor(proto, 'value')?.set;
  act(() => {
    setter?.call(field, text);
    field.dispatchEvent(new Event(field instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
  });
}

/** Clicks an element inside act; a missing element fails the test. */
export function click(element: Element | null): void {
  if (!element) throw new Error('Nothing to click');
  act(() => (element as HTMLElement).click());
}

/** A key press on the window, as the page's shortcuts and dialogs hear it. */
export function pressKey(key: string): void {
  act(() => {
    window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
  });
}

/** Puts a clipboard that only records on navigator; returns its writeText mock. */
export function stubClipboard() {
  const writeText = vi.fn(async () => undefined);
  Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
  return writeText;
}

/**
 * The name a screen reader would read for a control, worked out the simple way:
 * aria-labelledby, aria-label, a wrapping or pointing label, the text of a
 * button or link, then its tooltip. A placeholder does not count.
 */
export function accessibleName(element: Element): string {
  const text = (el: Element | null | undefined) => (el?.textContent ?? '').replace(/\s+/g, ' ').trim();
  const labelledBy = element.getAttribute('aria-labelledby');
  if (labelledBy)
    return labelledBy
      .split(/\s+/)
      .map((id) => text(document.getElementById(id)))
      .join(' ')
      .trim();
  const label = element.getAttribute('aria-label')?.trim();
  if (label) return label;
  if (element instanceof HTMLInputElement || element instanceof HTMLSelectElement || element instanceof HTMLTextAreaElement) {
    const byLabel = [...(element.labels ?? [])]
      .map((l) => text(l))
      .join(' ')
      .trim();
    if (byLabel) return byLabel;
  } else {
    const own = text(element);
    if (own) return own;
  }
  return element.getAttribute('title')?.trim() ?? '';
}

/** The controls under `within` that take input: buttons, links, fields and elements with an interactive role. */
export function interactiveControls(within: ParentNode): Element[] {
  return [...within.querySelectorAll('button, a[href], input, select, textarea, [role="switch"], [role="tab"], [role="menuitem"]')];
}

/** Clicks an element and lets the answers it waits for (a clipboard write) arrive. */
export async function clickAndSettle(element: Element | null): Promise<void> {
  click(element);
  await act(async () => {
    for (let i = 0; i < 5; i += 1) await Promise.resolve();
  });
}

/**
 * For tests that draw the whole page: a mount point, with network requests that
 * never answer (the page must not reach out in a test).
 */
export function mountPage(): DomMount {
  vi.stubGlobal(
    'fetch',
    vi.fn(() => new Promise(() => undefined)),
  );
  return mountPoint();
}

/** Undoes what drawing the whole page left behind: the host, stubbed globals, the theme. */
export function cleanupPage(dom: DomMount): void {
  dom.cleanup();
  delete (globalThis as { orvaneAPI?: unknown }).orvaneAPI;
  vi.unstubAllGlobals();
  document.documentElement.removeAttribute('data-theme');
  document.documentElement.removeAttribute('style');
}
