import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ModelAsset } from '../../bridge';
import { ModelPicker } from './ModelPicker';
import { PICKER_ROW_PX, PICKER_VISIBLE_ROWS } from './modelPickerRows';
import { byTestId, click, mountPoint, typeInto } from '../../test/dom';
import type { DomMount } from '../../test/dom';

const MANY: ModelAsset[] = Array.from({ length: 10_000 }, (_, i) => {
  const name = `model-${String(i).padStart(5, '0')}.gguf`;
  return { name, path: `/models/${i % 7 === 0 ? 'Special' : 'plain'}/${name}`, sizeGB: 4, folder: '' };
});

let dom: DomMount;
let onChoose: ReturnType<typeof vi.fn<(model: ModelAsset) => void>>;

function render(value = '', models: readonly ModelAsset[] = MANY) {
  dom.render(
    <ModelPicker
      models={models}
      value={value}
      label="Model Weights (-m)"
      placeholder="Select GGUF model..."
      onChoose={onChoose}
      testId="picker"
    />,
  );
}

const q = (id: string) => byTestId(id, dom.container)!;
const options = () => [...dom.container.querySelectorAll('[role="option"]')];
const key = (target: Element, name: string) =>
  act(() => void target.dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true })));

function scrollList(top: number) {
  const list = q('picker-list');
  act(() => {
    list.scrollTop = top;
    list.dispatchEvent(new Event('scroll'));
  });
}

beforeEach(() => {
  dom = mountPoint();
  onChoose = vi.fn();
});
afterEach(() => dom.cleanup());

describe('ModelPicker with 10,000 models', () => {
  it('draws only the rows in view and still reaches the last model', () => {
    render();
    expect(q('picker').textContent).toBe('Select GGUF model...');
    click(q('picker'));
    expect(options().length).toBeLessThan(40);
    expect(options()[0].textContent).toBe('model-00000.gguf (4GB)');
    expect(q('picker-list').firstElementChild!.getAttribute('style')).toContain(`height: ${10_000 * PICKER_ROW_PX}px`);
    scrollList(9_990 * PICKER_ROW_PX);
    expect(options().length).toBeLessThan(40);
    const last = options().find((o) => o.textContent === 'model-09999.gguf (4GB)')!;
    expect(last.getAttribute('aria-posinset')).toBe('10000');
    click(last);
    expect(onChoose).toHaveBeenCalledWith(MANY[9_999]);
    expect(dom.container.querySelector('[role="listbox"]')).toBeNull();
  });

  it('filters by name or path in any letter case and chooses with Enter', () => {
    render();
    click(q('picker'));
    typeInto(q('picker-search'), 'MODEL-07777');
    expect(options().map((o) => o.textContent)).toEqual(['model-07777.gguf (4GB)']);
    key(q('picker-search'), 'Enter');
    expect(onChoose).toHaveBeenCalledWith(MANY[7_777]);
    click(q('picker'));
    typeInto(q('picker-search'), 'special/model-0000');
    expect(options().map((o) => o.textContent)).toEqual(['model-00000.gguf (4GB)', 'model-00007.gguf (4GB)']);
    typeInto(q('picker-search'), 'nothing like it');
    expect(options()).toHaveLength(0);
    expect(q('picker-none').textContent).toBe('No model matches');
    key(q('picker-search'), 'Enter');
    expect(onChoose).toHaveBeenCalledTimes(1);
  });

  it('is driven by the keyboard and named for screen readers', () => {
    render(MANY[500].path);
    const button = q('picker');
    // Named by its caption; the current choice is read as its description.
    expect(button.getAttribute('aria-label')).toBe('Model Weights (-m)');
    expect(document.getElementById(button.getAttribute('aria-describedby')!)?.textContent).toBe('model-00500.gguf (4GB)');
    expect(button.getAttribute('aria-haspopup')).toBe('listbox');
    button.focus();
    key(button, 'ArrowDown');
    expect(button.getAttribute('aria-expanded')).toBe('true');
    const search = q('picker-search');
    const list = q('picker-list');
    expect(document.activeElement).toBe(search);
    expect(search.getAttribute('role')).toBe('combobox');
    expect(search.getAttribute('aria-controls')).toBe(list.id);
    expect(list.getAttribute('aria-label')).toBe('Model Weights (-m)');
    // The chosen model is the active one and in view.
    const activeText = () => document.getElementById(search.getAttribute('aria-activedescendant')!)?.textContent;
    expect(activeText()).toBe('model-00500.gguf (4GB)');
    expect(list.scrollTop).toBeLessThanOrEqual(500 * PICKER_ROW_PX);
    expect(list.scrollTop + PICKER_VISIBLE_ROWS * PICKER_ROW_PX).toBeGreaterThanOrEqual(501 * PICKER_ROW_PX);
    key(search, 'ArrowDown');
    key(search, 'PageDown');
    expect(activeText()).toBe(`model-00${501 + PICKER_VISIBLE_ROWS - 1}.gguf (4GB)`);
    key(search, 'ArrowUp');
    key(search, 'Enter');
    expect(onChoose).toHaveBeenCalledWith(MANY[500 + PICKER_VISIBLE_ROWS - 1]);
    expect(document.activeElement).toBe(button);
    key(button, 'ArrowDown');
    key(q('picker-search'), 'Escape');
    expect(dom.container.querySelector('[role="listbox"]')).toBeNull();
    expect(document.activeElement).toBe(button);
    expect(onChoose).toHaveBeenCalledTimes(1);
  });

  it('stays within the list at its ends and closes on a press outside', () => {
    render('', MANY.slice(0, 3));
    click(q('picker'));
    const search = q('picker-search');
    key(search, 'ArrowUp');
    for (let i = 0; i < 5; i += 1) key(search, 'ArrowDown');
    key(search, 'Enter');
    expect(onChoose).toHaveBeenLastCalledWith(MANY[2]);
    click(q('picker'));
    act(() => void document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })));
    expect(dom.container.querySelector('[role="listbox"]')).toBeNull();
  });
});
