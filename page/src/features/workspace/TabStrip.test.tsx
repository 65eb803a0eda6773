import { act, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { TabStrip } from './TabStrip';
import type { WorkspaceTab } from './types';
import { mountPoint } from '../../test/dom';
import type { DomMount } from '../../test/dom';

let dom: DomMount;

function Harness() {
  const [tab, setTab] = useState<WorkspaceTab>('flags');
  return <TabStrip activeTab={tab} onSelectTab={setTab} isRunning={false} />;
}

const tabs = () => [...dom.container.querySelectorAll<HTMLElement>('[role="tab"]')];
const keyOn = (key: string) =>
  act(() => void document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true })));
/** Which tab is selected, which one Tab reaches, which one has the focus. */
const state = () => ({
  selected: tabs()
    .filter((t) => t.getAttribute('aria-selected') === 'true')
    .map((t) => t.textContent),
  tabbable: tabs()
    .filter((t) => t.tabIndex === 0)
    .map((t) => t.textContent),
  focused: document.activeElement?.textContent,
});

beforeEach(() => {
  dom = mountPoint();
  dom.render(<Harness />);
});

afterEach(() => {
  dom.cleanup();
});

describe('the work tabs from the keyboard', () => {
  it.each([
    [['ArrowRight'], 'Console Logs'],
    [['ArrowRight', 'ArrowRight', 'ArrowRight'], 'Options Grid'],
    [['ArrowLeft'], 'API Playground'],
    [['End', 'Home'], 'Options Grid'],
    [['Enter'], 'Options Grid'],
  ])('%j selects and focuses %s, the only tab in the Tab order', (keys, expected) => {
    expect(dom.container.querySelector('[role="tablist"]')).not.toBeNull();
    act(() => tabs()[0].focus());
    for (const k of keys) keyOn(k);
    expect(state()).toEqual({ selected: [expected], tabbable: [expected], focused: expected });
  });
});
