import { act, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FlagDefinition } from '../../catalogue';
import { CustomFlagModal } from './CustomFlagModal';
import { click, pressKey, typeInto, mountPoint } from '../../test/dom';
import type { DomMount } from '../../test/dom';

let dom: DomMount;
let setOpen: (open: boolean) => void;
const addCustomFlag = vi.fn<(record: FlagDefinition) => string | undefined>();

function Harness() {
  const [open, setIsOpen] = useState(true);
  setOpen = setIsOpen;
  return <CustomFlagModal isOpen={open} onClose={() => setIsOpen(false)} onAddFlag={addCustomFlag} />;
}

const q = (id: string) => document.querySelector(`[data-testid="${id}"]`) as HTMLInputElement | null;
const submit = () => act(() => (q('custom-flag-form') as unknown as HTMLFormElement).requestSubmit());

beforeEach(() => {
  dom = mountPoint();
  addCustomFlag.mockClear();
  dom.render(<Harness />);
});

afterEach(() => {
  dom.cleanup();
});

describe('CustomFlagModal', () => {
  it('starts with its initial entries and lists the categories and control types', () => {
    expect([q('custom-long')!.value, q('custom-short')!.value, q('custom-label')!.value]).toEqual(['--', '-', '']);
    expect(q('custom-category')!.value).toBe('custom');
    expect(q('custom-category')!.querySelectorAll('option')).toHaveLength(12);
    expect([...q('custom-type')!.querySelectorAll('option')].map((o) => o.textContent)).toEqual([
      'String',
      'Number',
      'Boolean Switch',
      'File Browser',
      'Directory Browser',
    ]);
    expect(q('custom-long')!.required && q('custom-label')!.required).toBe(true);
  });

  it('adds the record, closes, and shows the same entries at the next opening', () => {
    typeInto(q('custom-long'), 'my-option');
    typeInto(q('custom-short'), 'o');
    typeInto(q('custom-label'), 'My Option');
    typeInto(q('custom-category'), 'gpu');
    typeInto(q('custom-type'), 'number');
    typeInto(q('custom-default'), '1.5');
    submit();
    expect(addCustomFlag).toHaveBeenCalledTimes(1);
    expect(addCustomFlag.mock.calls[0][0]).toEqual({
      id: 'custom_my_option',
      flag: '--my-option',
      short: '-o',
      name: 'My Option',
      category: 'gpu',
      type: 'number',
      description: 'User defined custom flag',
      detailedHelp: '',
      defaultValue: 1.5,
    });
    expect(q('custom-flag-form')).toBeNull();
    act(() => setOpen(true));
    expect([q('custom-long')!.value, q('custom-label')!.value, q('custom-type')!.value]).toEqual(['my-option', 'My Option', 'number']);
  });

  it('does nothing while the long flag or the label is only blanks', () => {
    typeInto(q('custom-label'), '   ');
    submit();
    typeInto(q('custom-label'), 'ok');
    typeInto(q('custom-long'), '  ');
    submit();
    expect(addCustomFlag).not.toHaveBeenCalled();
    expect(q('custom-flag-form')).not.toBeNull();
  });

  it('refuses a bare "--" with a message that goes once the long flag is edited', () => {
    typeInto(q('custom-label'), 'Label');
    submit();
    expect(addCustomFlag).not.toHaveBeenCalled();
    expect(q('custom-long-problem')!.textContent).toBe('A long flag needs at least one character after "--".');
    expect(q('custom-long')!.getAttribute('aria-invalid')).toBe('true');
    typeInto(q('custom-long'), '--x');
    expect(q('custom-long-problem')).toBeNull();
    submit();
    expect(addCustomFlag.mock.calls[0][0]).toMatchObject({ flag: '--x', id: 'custom_x' });
  });

  it('stays open with the reason when the option cannot be kept, until an entry changes', () => {
    const reason = 'Not added: with this option the option list would take 1.2 MiB, more than the 1.0 MiB the stored settings can keep.';
    addCustomFlag.mockReturnValueOnce(reason);
    typeInto(q('custom-long'), 'big');
    typeInto(q('custom-label'), 'Big');
    submit();
    expect(addCustomFlag).toHaveBeenCalledTimes(1);
    expect(q('custom-flag-form')).not.toBeNull();
    expect(q('custom-refusal')!.textContent).toBe(reason);
    expect(q('custom-refusal')!.getAttribute('role')).toBe('alert');
    typeInto(q('custom-description'), 'shorter');
    expect(q('custom-refusal')).toBeNull();
    submit();
    expect(q('custom-flag-form')).toBeNull();
  });

  it('closes on Escape and Cancel without adding', () => {
    pressKey('Escape');
    expect(q('custom-flag-form')).toBeNull();
    act(() => setOpen(true));
    click(q('custom-cancel'));
    expect(q('custom-flag-form')).toBeNull();
    expect(addCustomFlag).not.toHaveBeenCalled();
  });
});
