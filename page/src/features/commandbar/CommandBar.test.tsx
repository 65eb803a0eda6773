import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_FLAGS, PRESETS } from '../../catalogue';
import { COPY_FEEDBACK_MS } from '../../model/constants';
import { CommandBar } from './CommandBar';
import type { CommandBarProps } from './CommandBar';
import { byTestId, click, clickAndSettle, mountPoint, stubClipboard } from '../../test/dom';
import type { DomMount } from '../../test/dom';

const FIRST_LINE =
  'llama-server.exe --n-gpu-layers 99 --flash-attn on --ctx-size 8192 --batch-size 2048 --ubatch-size 512 ' +
  '--cont-batching --host 127.0.0.1 --port 8080 --parallel 1 --temp 0.7 --min-p 0.05';

let dom: DomMount;
let writeText: ReturnType<typeof vi.fn>;

function props(over: Partial<CommandBarProps> = {}): CommandBarProps {
  return {
    binaryPath: '',
    flags: DEFAULT_FLAGS,
    flagValues: PRESETS[0].values,
    enabledFlags: PRESETS[0].enabledFlags,
    onExportScript: vi.fn(),
    isVisible: true,
    onToggleVisible: vi.fn(),
    ...over,
  };
}

function render(p: CommandBarProps): void {
  dom.render(<CommandBar {...p} />);
}

const q = (id: string) => byTestId(id, dom.container);

/** The box's text as a reader sees it, without the prompt sign. */
function boxText(): string {
  const box = q('commandbar-box')!;
  return box.textContent!.replace(q('commandbar-prompt')!.textContent!, '');
}

beforeEach(() => {
  vi.useFakeTimers();
  dom = mountPoint();
  writeText = stubClipboard();
});

afterEach(() => {
  dom.cleanup();
  vi.useRealTimers();
});

describe('CommandBar', () => {
  it('shows the first-run line, the count and the header controls', () => {
    render(props());
    expect(boxText()).toBe(`${FIRST_LINE} `);
    expect(q('commandbar-prompt')!.textContent).toBe('❯ ');
    expect(q('commandbar-prompt')!.className).toContain('select-none');
    expect(q('commandbar-count')!.textContent).toBe('11 active flags');
    expect(q('commandbar-toggle')!.textContent).toContain('LIVE COMMAND PREVIEW');
    expect(q('chevron-down')).not.toBeNull();
    expect(q('commandbar-copy')!.textContent).toBe('Copy Command');
    expect(q('commandbar-box')!.getAttribute('title')).toBe('Click to copy full command line');
  });

  it.each([
    ['windows', ['.BAT', '.SH', '.PS1', 'JSON']],
    ['posix', ['.SH', '.BAT', '.PS1', 'JSON']],
  ] as const)('on a %s host offers its own script first, as the primary export', (hostKind, order) => {
    render(props({ hostKind }));
    const buttons = [...dom.container.querySelectorAll('[data-testid^="commandbar-export-"]')];
    expect(buttons.map((b) => b.textContent)).toEqual(order);
    const titles = Object.fromEntries(buttons.map((b) => [b.textContent, b.getAttribute('title')]));
    expect(titles).toEqual({
      '.BAT': 'Export as Windows .BAT',
      '.SH': 'Export as Linux / Bash .SH',
      '.PS1': 'Export as PowerShell .PS1',
      JSON: 'Save Profile',
    });
    // The primary export's icon is drawn in the accent colour.
    expect(buttons.map((b) => b.querySelector('svg')!.getAttribute('style') !== null)).toEqual([true, false, false, false]);
  });

  it('copies the line from the button and the box, showing Copied! for the feedback time', async () => {
    render(props());
    await clickAndSettle(q('commandbar-copy'));
    expect(writeText).toHaveBeenLastCalledWith(FIRST_LINE);
    expect(q('commandbar-copy')!.textContent).toBe('Copied!');
    act(() => vi.advanceTimersByTime(COPY_FEEDBACK_MS - 1));
    expect(q('commandbar-copy')!.textContent).toBe('Copied!');
    act(() => vi.advanceTimersByTime(1));
    expect(q('commandbar-copy')!.textContent).toBe('Copy Command');
    click(q('commandbar-box'));
    expect(writeText).toHaveBeenCalledTimes(2);
  });

  it('shows the failure hint in place of Copied! for the same time when the clipboard refuses', async () => {
    writeText.mockRejectedValue(new Error('denied'));
    render(props());
    await clickAndSettle(q('commandbar-copy'));
    expect(q('commandbar-copy')!.textContent).toBe('Copy failed');
    act(() => vi.advanceTimersByTime(COPY_FEEDBACK_MS - 1));
    expect(q('commandbar-copy')!.textContent).toBe('Copy failed');
    act(() => vi.advanceTimersByTime(1));
    expect(q('commandbar-copy')!.textContent).toBe('Copy Command');
    Object.defineProperty(navigator, 'clipboard', { value: undefined, configurable: true });
    await clickAndSettle(q('commandbar-box'));
    expect(q('commandbar-copy')!.textContent).toBe('Copy failed');
  });

  it('copies awkward values quoted for the host while the box keeps the display form', async () => {
    const awkward = { flagValues: { alias: 'say "hi" $HOME' }, enabledFlags: { alias: true } };
    render(props(awkward));
    expect(boxText()).toBe('llama-server.exe --alias "say "hi" $HOME" ');
    await clickAndSettle(q('commandbar-copy'));
    expect(writeText).toHaveBeenLastCalledWith(`llama-server.exe --alias 'say "hi" $HOME'`);
    render(props({ ...awkward, hostKind: 'windows' }));
    await clickAndSettle(q('commandbar-copy'));
    expect(writeText).toHaveBeenLastCalledWith('llama-server.exe --alias ^"say \\^"hi\\^" $HOME^"');
  });

  it('refuses a line the Windows command interpreter cannot carry, naming the reason', async () => {
    render(props({ flagValues: { alias: 'two\nlines' }, enabledFlags: { alias: true }, hostKind: 'windows' }));
    await clickAndSettle(q('commandbar-copy'));
    expect(writeText).not.toHaveBeenCalled();
    expect(q('commandbar-copy')!.textContent).toBe('Copy failed');
    expect(q('commandbar-copy')!.title).toMatch(/line break/);
  });

  it('keeps a selection made in the box instead of copying', () => {
    render(props());
    const binary = q('commandbar-binary')!;
    const range = document.createRange();
    range.selectNodeContents(binary);
    window.getSelection()!.removeAllRanges();
    window.getSelection()!.addRange(range);
    click(q('commandbar-box'));
    expect(writeText).not.toHaveBeenCalled();
    window.getSelection()!.removeAllRanges();
    click(q('commandbar-box'));
    expect(writeText).toHaveBeenCalledTimes(1);
  });

  it('masks secrets in the box while the copy carries them whole', async () => {
    render(props({ flagValues: { api_key: 'sk-very-secret', hf_token: 'hf_abc' }, enabledFlags: { api_key: true, hf_token: true } }));
    expect(dom.container.textContent).not.toContain('sk-very-secret');
    expect(dom.container.textContent).not.toContain('hf_abc');
    expect(boxText()).toBe('llama-server.exe --hf-token •••••••• --api-key •••••••• ');
    await clickAndSettle(q('commandbar-copy'));
    expect(writeText).toHaveBeenLastCalledWith('llama-server.exe --hf-token hf_abc --api-key sk-very-secret');
  });

  it('styles flags, negative numbers and values, quoting values with blanks', () => {
    render(
      props({
        binaryPath: 'C:\\Program Files\\llama\\llama-server.exe',
        flagValues: { seed: -1, model: 'D:\\My Models\\a.gguf' },
        enabledFlags: { seed: true, model: true },
      }),
    );
    expect(q('commandbar-binary')!.textContent).toBe('"C:\\Program Files\\llama\\llama-server.exe"');
    const kinds = [...dom.container.querySelectorAll('[data-kind]')].map((e) => [e.getAttribute('data-kind'), e.textContent]);
    expect(kinds).toEqual([
      ['flag', '--model'],
      ['value', '"D:\\My Models\\a.gguf"'],
      ['flag', '--seed'],
      ['flag', '-1'],
    ]);
  });

  it('shows the binary and values isolated with their direction controls as codes, and copies them as they are', async () => {
    render(props({ binaryPath: '/opt/\u202eexe.gguf', flagValues: { model: '/m/rtl-\u202efdp.exe.gguf' }, enabledFlags: { model: true } }));
    expect(q('commandbar-binary')!.tagName).toBe('BDI');
    expect(boxText()).toBe('/opt/⟨U+202E⟩exe.gguf --model /m/rtl-⟨U+202E⟩fdp.exe.gguf ');
    expect(dom.container.querySelector('[data-kind="value"]')!.tagName).toBe('BDI');
    await clickAndSettle(q('commandbar-copy'));
    expect(writeText).toHaveBeenLastCalledWith(expect.stringContaining('rtl-\u202efdp.exe.gguf'));
  });

  it('counts switched-on ids, not arguments', () => {
    render(
      props({
        flagValues: { mlock: false, ctx_size: '' },
        enabledFlags: { mlock: true, ctx_size: true, ghost: true, temp: false },
        binaryPath: '',
      }),
    );
    expect(q('commandbar-count')!.textContent).toBe('3 active flags');
    expect(boxText()).toBe('llama-server.exe ');
    render(props({ enabledFlags: {} }));
    expect(q('commandbar-count')!.textContent).toBe('0 active flags');
  });

  it('hides only the box and keeps copy and export working', () => {
    const p = props({ isVisible: false });
    render(p);
    expect(q('commandbar-box')).toBeNull();
    expect(q('chevron-up')).not.toBeNull();
    click(q('commandbar-toggle'));
    expect(p.onToggleVisible).toHaveBeenCalledTimes(1);
    click(q('commandbar-copy'));
    expect(writeText).toHaveBeenLastCalledWith(FIRST_LINE);
    for (const kind of ['bat', 'sh', 'ps1', 'json']) click(q(`commandbar-export-${kind}`));
    expect((p.onExportScript as ReturnType<typeof vi.fn>).mock.calls).toEqual([['bat'], ['sh'], ['ps1'], ['json']]);
  });

  it('follows a change of the options at once', () => {
    render(props());
    render(props({ binaryPath: '/opt/llama-cli' }));
    expect(boxText()).not.toContain('--host');
    expect(boxText().startsWith('/opt/llama-cli --n-gpu-layers 99')).toBe(true);
  });
});
