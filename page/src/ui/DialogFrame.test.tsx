import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { Box } from 'lucide-react';
import { DialogFrame } from './DialogFrame';
import { tabbables } from './useDialogFocus';
import { mountPoint } from '../test/dom';
import type { DomMount } from '../test/dom';

let dom: DomMount;

interface Shown {
  lower?: boolean;
  upper?: boolean;
  /** Whether the lower dialog has a text field. */
  field?: boolean;
}

/** A window with two buttons behind two dialogs that can be open together. */
function Page({ lower = false, upper = false, field = true }: Shown) {
  return (
    <>
      <button type="button" data-testid="opener-a">
        A
      </button>
      <button type="button" data-testid="opener-b">
        B
      </button>
      {lower && (
        <DialogFrame
          look="plain"
          Icon={Box}
          title="Lower Dialog"
          subtitle="sub"
          onClose={() => undefined}
          closeTestId="lower-x"
          boxClass=""
          testId="lower"
        >
          {field && <input aria-label="Name" data-testid="lower-field" />}
          <button type="button" data-testid="lower-ok">
            OK
          </button>
        </DialogFrame>
      )}
      {upper && (
        <DialogFrame look="band" Icon={Box} title="Upper Dialog" onClose={() => undefined} closeTestId="upper-x" boxClass="" testId="upper">
          <button type="button" data-testid="upper-ok">
            OK
          </button>
        </DialogFrame>
      )}
    </>
  );
}

const el = (id: string) => document.querySelector<HTMLElement>(`[data-testid="${id}"]`)!;
const focused = () => document.activeElement?.getAttribute('data-testid') ?? document.activeElement?.tagName;

/**
 * Tab as the browser does it: the key goes to the focused element, and unless a
 * handler takes it, the focus moves to the next (or previous) control of the page.
 */
function tab(shift = false) {
  act(() => {
    const from = (document.activeElement ?? document.body) as HTMLElement;
    const event = new KeyboardEvent('keydown', { key: 'Tab', shiftKey: shift, bubbles: true, cancelable: true });
    if (!from.dispatchEvent(event)) return;
    const all = tabbables(document.body);
    const at = all.indexOf(from);
    const next = shift ? (at <= 0 ? all.length - 1 : at - 1) : (at + 1) % all.length;
    all[next].focus();
  });
}

function show(state: Shown) {
  dom.render(<Page {...state} />);
}

beforeEach(() => {
  dom = mountPoint();
});

afterEach(() => {
  dom.cleanup();
});

describe('a dialog holds the keyboard focus while it is open', () => {
  it('is a modal dialog named by its title', () => {
    show({ lower: true });
    const box = el('lower');
    expect(box.getAttribute('role')).toBe('dialog');
    expect(box.getAttribute('aria-modal')).toBe('true');
    expect(document.getElementById(box.getAttribute('aria-labelledby')!)?.textContent).toBe('Lower Dialog');
  });

  it.each([
    ['its first field', true, 'lower-field'],
    ['its close button when it has no field', false, 'lower-x'],
  ])('takes the focus on open: %s', (_what, field, expected) => {
    show({});
    el('opener-b').focus();
    show({ lower: true, field });
    expect(focused()).toBe(expected);
  });

  it('keeps Tab and Shift+Tab going round its own controls', () => {
    show({});
    el('opener-a').focus();
    show({ lower: true });
    const seen: (string | undefined)[] = [];
    for (let i = 0; i < 7; i++) {
      tab();
      seen.push(focused());
    }
    expect(seen).toEqual(['lower-ok', 'lower-x', 'lower-field', 'lower-ok', 'lower-x', 'lower-field', 'lower-ok']);
    tab(true);
    tab(true);
    expect(focused()).toBe('lower-x');
  });

  it('brings back focus that lands outside, also by Tab from nowhere', () => {
    show({ lower: true });
    act(() => el('opener-a').focus());
    expect(focused()).toBe('lower-field');
    act(() => (document.activeElement as HTMLElement).blur());
    tab(true);
    expect(focused()).toBe('lower-ok');
  });

  it('gives the focus back to its opener on close', () => {
    show({});
    el('opener-b').focus();
    show({ lower: true });
    tab();
    show({});
    expect(focused()).toBe('opener-b');
  });

  it('leaves the focus to the top dialog, and closing both at once ends on the first opener', () => {
    show({});
    el('opener-a').focus();
    show({ lower: true });
    // The upper dialog, opened from inside the lower one, takes the focus to itself.
    show({ lower: true, upper: true });
    expect(focused()).toBe('upper-x');
    tab();
    tab();
    expect(focused()).toBe('upper-x');
    act(() => el('lower-ok').focus());
    expect(el('upper').contains(document.activeElement)).toBe(true);

    // Closing the upper one hands the focus back into the lower one.
    show({ lower: true });
    expect(focused()).toBe('lower-field');

    show({ lower: true, upper: true });
    show({});
    expect(focused()).toBe('opener-a');
  });

  it('a dialog opened under another one leaves the focus where it is', () => {
    show({});
    el('opener-a').focus();
    show({ upper: true });
    show({ lower: true, upper: true });
    expect(focused()).toBe('upper-x');
    show({ lower: true });
    expect(focused()).toBe('lower-field');
  });
});
