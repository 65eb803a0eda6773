import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ConsolePanel } from './ConsolePanel';
import type { ConsolePanelProps } from './ConsolePanel';
import type { LogEntry } from './logEntry';
import { nextId } from './logEntry';
import { byTestId, mountPoint } from '../../test/dom';
import type { DomMount } from '../../test/dom';

let dom: DomMount;

const entry = (text: string, type: LogEntry['type'] = 'stderr'): LogEntry => ({ id: nextId(), timestamp: '12:00:00', type, text });
const LOGS = [entry('main: model loaded\n'), entry('WARNING: slow disk\n'), entry('srv error: bad\n'), entry('plain Warning text\n')];

function render(over: Partial<ConsolePanelProps> = {}) {
  const props: ConsolePanelProps = { logs: LOGS, isRunning: false, onClearLogs: vi.fn(), onStart: vi.fn(), onStop: vi.fn(), ...over };
  dom.render(<ConsolePanel {...props} />);
  return props;
}

const q = (id: string) => byTestId(id, dom.container);
const rows = () => [...dom.container.querySelectorAll('[data-testid="log-row"]')].map((el) => el.textContent);

function type(input: HTMLInputElement, value: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  act(() => {
    setter.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

beforeEach(() => {
  dom = mountPoint();
});

afterEach(() => {
  dom.cleanup();
});

describe('ConsolePanel', () => {
  it('shows the empty state with download and clear disabled', () => {
    render({ logs: [] });
    expect(q('console-empty')!.textContent).toBe('Log Buffer CleanLaunch the server to stream real-time logs and token timings.');
    expect((q('console-download') as HTMLButtonElement).disabled).toBe(true);
    expect((q('console-clear') as HTMLButtonElement).disabled).toBe(true);
    expect(q('console-state')!.textContent).toBe('PROCESS STOPPED');
    expect(q('console-start')!.textContent).toBe('START');
  });

  it('colours rows and filters them without regard to case', () => {
    render();
    const shown = [...dom.container.querySelectorAll('[data-testid="log-row"]')];
    expect(shown.map((el) => el.className)).toEqual(['ready', 'warning', 'error', 'plain'].map((t) => `log-row log-tone-${t}`));
    expect(shown.map((el) => el.getAttribute('data-time'))).toEqual(Array(4).fill('12:00:00'));
    type(q('console-filter') as HTMLInputElement, 'WARNING');
    expect(rows()).toEqual(['WARNING: slow disk\n', 'plain Warning text\n']);
    type(q('console-filter') as HTMLInputElement, 'nothing like it');
    expect(q('console-empty')).not.toBeNull();
  });

  it('switches auto-scroll, and offers STOP while running', () => {
    const props = render({ isRunning: true });
    expect(q('console-state')!.textContent).toBe('PROCESS RUNNING');
    const toggle = q('console-autoscroll')!;
    expect(toggle.title).toBe('Auto-scroll is ON');
    act(() => toggle.click());
    expect(toggle.title).toBe('Auto-scroll is OFF');
    act(() => q('console-stop')!.click());
    expect(props.onStop).toHaveBeenCalledTimes(1);
    act(() => q('console-clear')!.click());
    expect(props.onClearLogs).toHaveBeenCalledTimes(1);
    expect(q('console-download')!.title).toBe('Download full log file');
    expect(q('console-clear')!.title).toBe('Clear console');
  });

  it.each([
    [null, 'PROCESS STOPPED'],
    [{ failed: false, detail: 'exit code 0' }, 'PROCESS STOPPED'],
    [{ failed: true, detail: 'exit code 1' }, 'PROCESS FAILED(exit code 1)'],
    [{ failed: true, detail: 'terminated by signal 9 (Killed)' }, 'PROCESS FAILED(terminated by signal 9 (Killed))'],
  ])('shows the end %j as %j in its state badge', (lastEnd, badge) => {
    render({ lastEnd });
    expect(q('console-state')!.textContent).toBe(badge);
    expect(q('console-state')!.getAttribute('data-state')).toBe(lastEnd?.failed ? 'failed' : null);
    render({ lastEnd, isRunning: true });
    expect(q('console-state')!.textContent).toBe('PROCESS RUNNING');
  });

  it('puts only the rows near the view in the document, and filters the whole list', () => {
    const many = Array.from({ length: 2001 }, (_, i) => entry(`flood line ${i}\n`, 'stdout'));
    render({ logs: many });
    const drawn = rows();
    expect(drawn[0]).toBe('flood line 0\n');
    expect(drawn.length).toBeGreaterThan(10);
    expect(drawn.length).toBeLessThan(100);
    expect(q('console-rows')!.getAttribute('data-total')).toBe('2001');
    type(q('console-filter') as HTMLInputElement, 'LINE 1999');
    expect(rows()).toEqual(['flood line 1999\n']);
  });

  it('keeps the elements of rows that stay, and fills them anew when every row drawn is replaced', () => {
    const lines = (tag: string) => Array.from({ length: 2001 }, (_, i) => entry(`${tag} ${i}\n`, 'stdout'));
    const elements = () => [...dom.container.querySelectorAll('[data-testid="log-row"]')];
    const first = lines('first');
    render({ logs: first });
    const before = elements();
    // One line more: the rows still drawn keep their elements, whatever moved around them.
    render({ logs: [...first.slice(1), entry('one more\n', 'stdout')] });
    const shifted = elements();
    expect(shifted[0]!.textContent).toBe('first 1\n');
    expect(shifted[0]).toBe(before[1]);
    // A flood replaces the whole screenful: the same elements show the new lines.
    render({ logs: lines('flood') });
    const flooded = elements();
    expect(flooded.length).toBe(shifted.length);
    expect(flooded.every((element, i) => element === shifted[i])).toBe(true);
    expect(flooded[0]!.textContent).toBe('flood 0\n');
  });

  it('downloads the whole list, unfiltered, under its dated name', () => {
    const made: Blob[] = [];
    URL.createObjectURL = vi.fn((blob: Blob) => (made.push(blob), 'blob:log'));
    URL.revokeObjectURL = vi.fn();
    let name = '';
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      name = this.download;
    });
    render({ logs: [entry('one\n', 'stdout'), entry('two', 'system')] });
    type(q('console-filter') as HTMLInputElement, 'one');
    act(() => q('console-download')!.click());
    expect(click).toHaveBeenCalledTimes(1);
    expect(name).toMatch(/^llama-server-log-\d{4}-\d{2}-\d{2}T\d{2}-\d{2}-\d{2}\.txt$/);
    click.mockRestore();
    return new Promise<void>((resolve) => {
      const reader = new FileReader();
      reader.onload = () => {
        expect(reader.result).toBe('[12:00:00] [STDOUT] one\n\n[12:00:00] [SYSTEM] two');
        resolve();
      };
      reader.readAsText(made[0]);
    });
  });
});
