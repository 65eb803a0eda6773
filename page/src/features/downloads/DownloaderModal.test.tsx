import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apiBridge } from '../../bridge';
import { COPY_FEEDBACK_MS } from '../../model/constants';
import { CURATED_MODELS } from './curatedModels';
import { DownloaderModal } from './DownloaderModal';
import { downloadsCopyStore, downloadsSearchStore } from './downloadsState';
import { byTestId, click, clickAndSettle, mountPoint, pressKey, stubClipboard, typeInto } from '../../test/dom';
import type { DomMount } from '../../test/dom';

let dom: DomMount;
let writeText: ReturnType<typeof vi.fn>;

const render = (isOpen: boolean, onClose = vi.fn()) => {
  dom.render(<DownloaderModal isOpen={isOpen} onClose={onClose} />);
  return onClose;
};
const q = (id: string) => byTestId(id, dom.container) as HTMLElement;
const all = (id: string) => [...dom.container.querySelectorAll(`[data-testid="${id}"]`)] as HTMLElement[];

const type = (text: string) => typeInto(q('downloads-search'), text);

beforeEach(() => {
  vi.useFakeTimers();
  downloadsSearchStore.set('');
  downloadsCopyStore.set(null);
  dom = mountPoint();
  writeText = stubClipboard();
});
afterEach(() => {
  dom.cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('DownloaderModal', () => {
  it('lists the rows with chips, links and the footer note', () => {
    render(true);
    const rows = all('curated-row');
    expect(rows).toHaveLength(5);
    expect(rows[0].textContent).toContain('Qwen 2.5 7B Instruct7BQ4_K_M4.68 GB');
    expect(rows[2].textContent).toContain('Repo: bartowski/Meta-Llama-3.1-8B-Instruct-GGUF');
    const link = all('curated-download')[0] as HTMLAnchorElement;
    expect([link.getAttribute('href'), link.target, link.rel]).toEqual([CURATED_MODELS[0].url, '_blank', 'noreferrer']);
    expect(all('curated-copy')[0].title).toBe('Copy direct Hugging Face download link');
    expect(q('downloads-note').textContent).toBe(
      'Save downloaded .gguf files into your Models or Downloads folder. The app will auto-detect them as soon as you return to its window.',
    );
    expect((q('downloads-search') as HTMLInputElement).placeholder).toBe('Search models (e.g. Qwen, Llama, DeepSeek, 8B, 14B)...');
  });

  it('opens a download through the system opener', () => {
    const open = vi.spyOn(apiBridge, 'openExternal').mockResolvedValue(true);
    render(true);
    const link = all('curated-download')[4];
    const event = new MouseEvent('click', { bubbles: true, cancelable: true });
    act(() => void link.dispatchEvent(event));
    expect(event.defaultPrevented).toBe(true);
    expect(open.mock.calls).toEqual([[CURATED_MODELS[4].url]]);
  });

  it('copies a link; the first clearing also ends a later copy', async () => {
    render(true);
    await clickAndSettle(all('curated-copy')[0]);
    expect(writeText).toHaveBeenLastCalledWith(CURATED_MODELS[0].url);
    expect(all('curated-copy').map((b) => b.textContent)).toEqual(['Copied Link', 'Copy URL', 'Copy URL', 'Copy URL', 'Copy URL']);
    act(() => vi.advanceTimersByTime(500));
    await clickAndSettle(all('curated-copy')[3]);
    expect(all('curated-copy')[3].textContent).toBe('Copied Link');
    expect(all('curated-copy')[0].textContent).toBe('Copy URL');
    act(() => vi.advanceTimersByTime(COPY_FEEDBACK_MS - 500));
    expect(all('curated-copy')[3].textContent).toBe('Copy URL');
  });

  it('shows the failure hint in place of the mark when the clipboard refuses', async () => {
    writeText.mockRejectedValueOnce(new Error('denied'));
    render(true);
    await clickAndSettle(all('curated-copy')[1]);
    expect(all('curated-copy').map((b) => b.textContent)).toEqual(['Copy URL', 'Copy failed', 'Copy URL', 'Copy URL', 'Copy URL']);
    act(() => vi.advanceTimersByTime(COPY_FEEDBACK_MS));
    expect(all('curated-copy')[1].textContent).toBe('Copy URL');
  });

  it('ignores Escape and the backdrop, closes on X and Done, and keeps its search while closed', () => {
    const onClose = render(true);
    pressKey('Escape');
    click(q('downloads-backdrop'));
    expect(onClose).not.toHaveBeenCalled();
    click(q('downloads-x'));
    click(q('downloads-done'));
    expect(onClose).toHaveBeenCalledTimes(2);

    type('14b');
    render(false);
    expect(dom.container.innerHTML).toBe('');
    dom.unmount();
    render(true);
    expect((q('downloads-search') as HTMLInputElement).value).toBe('14b');
    expect(all('curated-name').map((n) => n.textContent)).toEqual(['Qwen 2.5 14B Instruct', 'DeepSeek R1 Distill Qwen 14B']);
  });
});
