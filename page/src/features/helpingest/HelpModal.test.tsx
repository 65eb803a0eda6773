import { act, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { HelpResult } from '../../bridge';
import type { FlagDefinition } from '../../catalogue';
import { HelpModal } from './HelpModal';
import { click, pressKey, typeInto, mountPoint } from '../../test/dom';
import type { DomMount } from '../../test/dom';
import serverHelp from './fixtures/b4748/help-llama-server.txt?raw';
import todayServerHelp from './fixtures/2026-08/help-llama-server.txt?raw';

let dom: DomMount;
let setOpen: (open: boolean) => void;
let extractHelp: ReturnType<typeof vi.fn<(path: string) => Promise<HelpResult>>>;
const importFlags = vi.fn<(parsed: FlagDefinition[]) => string | undefined>();

function Harness({ binaryPath }: { binaryPath: string }) {
  const [open, setIsOpen] = useState(true);
  setOpen = setIsOpen;
  return (
    <HelpModal
      isOpen={open}
      onClose={() => setIsOpen(false)}
      binaryPath={binaryPath}
      onImportFlags={importFlags}
      extractHelp={extractHelp}
    />
  );
}

const q = (id: string) => document.querySelector(`[data-testid="${id}"]`) as HTMLElement | null;
const status = () => [q('help-status')?.getAttribute('data-status'), q('help-status')?.textContent];

async function mount(binaryPath: string) {
  await dom.renderAsync(<Harness binaryPath={binaryPath} />);
}

async function runHelp() {
  await act(async () => {
    q('help-run')!.click();
  });
}

beforeEach(() => {
  dom = mountPoint();
  importFlags.mockClear();
  extractHelp = vi.fn();
});

afterEach(() => {
  dom.cleanup();
});

describe('HelpModal', () => {
  it('runs --help, fills the text area and reports the count without importing', async () => {
    extractHelp.mockResolvedValue({ success: true, output: '--alpha N   a\n--beta   b\n' });
    await mount('C:\\llama\\llama-server.exe');
    expect(q('help-binary')!.title).toBe('C:\\llama\\llama-server.exe');
    await runHelp();
    expect(extractHelp).toHaveBeenCalledWith('C:\\llama\\llama-server.exe');
    expect(status()).toEqual(['success', 'Successfully extracted 2 options from binary!']);
    expect((q('help-text') as HTMLTextAreaElement).value).toBe('--alpha N   a\n--beta   b\n');
    expect(importFlags).not.toHaveBeenCalled();
    expect(q('help-run')!.textContent).toBe('Run --help');
  });

  it.each([
    // Of the option lines, those of --help, --version and the like only print and exit.
    ['b4748', serverHelp, 143],
    ['2026-08', todayServerHelp, 240],
  ])('counts the options of a real %s llama-server help and imports as many records', async (_build, help, count) => {
    extractHelp.mockResolvedValue({ success: true, output: help });
    await mount('/opt/llama/llama-server');
    await runHelp();
    expect(status()).toEqual(['success', `Successfully extracted ${count} options from binary!`]);
    click(q('help-import'));
    expect(importFlags.mock.calls[0][0]).toHaveLength(count);
  });

  it('drops the status line once the text it describes is edited or replaced', async () => {
    extractHelp.mockResolvedValue({ success: true, output: serverHelp });
    await mount('/opt/llama/llama-server');
    await runHelp();
    expect(status()?.[0]).toBe('success');
    typeInto(q('help-text'), '--only-this N   one option');
    expect(q('help-status')).toBeNull();
  });

  it.each([
    [{ success: false, error: 'No backend available' }, 'No backend available'],
    [{ success: true, output: '' }, 'Failed to extract --help from binary.'],
    [{ success: false }, 'Failed to extract --help from binary.'],
    [new Error('call failed'), 'call failed'],
  ])('reports a failed run (%#) and keeps the text', async (answer, text) => {
    if (answer instanceof Error) extractHelp.mockRejectedValue(answer);
    else extractHelp.mockResolvedValue(answer as HelpResult);
    await mount('/bin/llama-server');
    typeInto(q('help-text'), 'kept');
    await runHelp();
    expect(status()).toEqual(['error', text]);
    expect((q('help-text') as HTMLTextAreaElement).value).toBe('kept');
    expect((q('help-run') as HTMLButtonElement).disabled).toBe(false);
  });

  it('shows "Extracting..." while the run is under way, fails on output without option lines, and cannot run without an executable', async () => {
    let answer: (r: HelpResult) => void = () => undefined;
    extractHelp.mockReturnValue(new Promise<HelpResult>((resolve) => (answer = resolve)));
    await mount('/bin/llama-server');
    await runHelp();
    expect(q('help-run')!.textContent).toBe('Extracting...');
    expect((q('help-run') as HTMLButtonElement).disabled).toBe(true);
    await act(async () => answer({ success: true, output: 'nothing here' }));
    expect(status()).toEqual(['error', 'No option lines found in the output']);
    expect((q('help-text') as HTMLTextAreaElement).value).toBe('nothing here');
    expect(importFlags).not.toHaveBeenCalled();

    dom.unmount();
    await mount('');
    expect(q('help-binary')!.textContent).toBe('No binary selected');
    expect((q('help-run') as HTMLButtonElement).disabled).toBe(true);
  });

  it('imports parsed records and closes, or reports text without option lines and stays open', async () => {
    await mount('');
    expect((q('help-import') as HTMLButtonElement).disabled).toBe(true);
    typeInto(q('help-text'), '  \n\t ');
    expect((q('help-import') as HTMLButtonElement).disabled).toBe(true);
    typeInto(q('help-text'), 'no options at all');
    click(q('help-import'));
    expect(status()).toEqual(['error', 'Could not identify valid flag patterns in text.']);
    expect(q('help-modal')).not.toBeNull();

    typeInto(q('help-text'), '-c, --ctx-size N   size of the prompt context');
    click(q('help-import'));
    expect(importFlags).toHaveBeenCalledTimes(1);
    expect(importFlags.mock.calls[0][0].map((r) => r.id)).toEqual(['ctx_size']);
    expect(q('help-modal')).toBeNull();

    act(() => setOpen(true));
    expect((q('help-text') as HTMLTextAreaElement).value).toBe('-c, --ctx-size N   size of the prompt context');
    // The error told of the text before it; typing the new one dropped it.
    expect(q('help-status')).toBeNull();
  });

  it('says why an import that cannot be stored was not made, and stays open', async () => {
    importFlags.mockReturnValueOnce('Not imported: too large');
    await mount('');
    typeInto(q('help-text'), '-c, --ctx-size N   size of the prompt context');
    click(q('help-import'));
    expect(importFlags).toHaveBeenCalledTimes(1);
    expect(status()).toEqual(['error', 'Not imported: too large']);
    expect(q('help-modal')).not.toBeNull();
  });

  it('closes on Escape, Cancel and the X, keeping text and status', async () => {
    await mount('');
    typeInto(q('help-text'), 'draft');
    pressKey('Escape');
    expect(q('help-modal')).toBeNull();
    act(() => setOpen(true));
    expect((q('help-text') as HTMLTextAreaElement).value).toBe('draft');
    click(q('help-cancel'));
    expect(q('help-modal')).toBeNull();
    act(() => setOpen(true));
    click(q('modal-close'));
    expect(q('help-modal')).toBeNull();
  });
});
