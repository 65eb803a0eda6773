import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { COPY_FEEDBACK_MS } from '../../model/constants';
import { connectCopyStore, connectTabStore } from './connectState';
import { ConnectModal } from './ConnectModal';
import type { ConnectModalProps } from './ConnectModal';
import { byTestId, click, clickAndSettle, mountPoint, pressKey, stubClipboard } from '../../test/dom';
import type { DomMount } from '../../test/dom';

let dom: DomMount;
let writeText: ReturnType<typeof vi.fn>;

const props = (over: Partial<ConnectModalProps> = {}): ConnectModalProps => ({
  isOpen: true,
  onClose: vi.fn(),
  serverHost: '0.0.0.0',
  serverPort: 8080,
  apiKey: '',
  activeModelName: undefined,
  ...over,
});
const render = (p: ConnectModalProps) => dom.render(<ConnectModal {...p} />);
const q = (id: string) => byTestId(id, dom.container) as HTMLElement;

beforeEach(() => {
  vi.useFakeTimers();
  connectTabStore.set('url');
  connectCopyStore.set(null);
  dom = mountPoint();
  writeText = stubClipboard();
});
afterEach(() => {
  dom.cleanup();
  vi.useRealTimers();
});

describe('ConnectModal', () => {
  it('shows the endpoint, the placeholders for no key and no model, and the footer with the host as handed', () => {
    render(props());
    expect(q('connect-endpoint').textContent).toBe('http://127.0.0.1:8080/v1');
    expect(q('connect-key').textContent).toBe('(Optional / anything)');
    expect(q('connect-model').textContent).toBe('default');
    expect(q('connect-subtitle').textContent).toBe('Universal OpenAI-compatible API endpoint hosted on port 8080');
    expect(q('connect-status').textContent).toBe('Status: 0.0.0.0:8080 (OpenAI v1 Protocol)');
    expect(dom.container.textContent).toContain(
      'Any application that works with the official OpenAI API (like Continue in VS Code, Roo Code, LibreChat, Obsidian Smart Connections, or SillyTavern) can point directly to this endpoint with zero code changes!',
    );
    click(q('connect-tab-webui'));
    expect([...q('webui-steps').querySelectorAll('li')].map((li) => li.textContent)).toEqual([
      'Open your WebUI Settings → Connections / OpenAI API.',
      'Set API Base URL to: http://127.0.0.1:8080/v1',
      'Set API Key to: not-needed (or any string if authentication is disabled).',
      'Click Verify Connection to instantly populate all available models.',
    ]);
  });

  it('shows the key whole and follows new values at once', () => {
    render(props({ apiKey: 'sk-secret', activeModelName: 'a.gguf' }));
    expect(q('connect-key').textContent).toBe('sk-secret');
    render(props({ apiKey: 'sk-secret', activeModelName: 'b.gguf', serverPort: 9000 }));
    expect(q('connect-model').textContent).toBe('b.gguf');
    expect(q('connect-endpoint').textContent).toBe('http://127.0.0.1:9000/v1');
  });

  it('copies the shown texts; each clearing ends whatever mark shows then', async () => {
    render(props({ activeModelName: 'm.gguf' }));
    await clickAndSettle(q('copy-url'));
    expect(writeText).toHaveBeenLastCalledWith('http://127.0.0.1:8080/v1');
    expect(q('copy-url').textContent).toBe('Copied');
    act(() => vi.advanceTimersByTime(1000));
    click(q('connect-tab-python'));
    await clickAndSettle(q('copy-python'));
    expect(writeText).toHaveBeenLastCalledWith(q('snippet-python').textContent);
    expect(q('copy-python').textContent).toBe('Copied');
    act(() => vi.advanceTimersByTime(COPY_FEEDBACK_MS - 1000));
    expect(q('copy-python').textContent).toBe('Copy Code');
    for (const [tab, label] of [
      ['vscode', 'Copy JSON'],
      ['curl', 'Copy cURL'],
    ]) {
      click(q(`connect-tab-${tab}`));
      expect(q(`copy-${tab}`).textContent).toBe(label);
      await clickAndSettle(q(`copy-${tab}`));
      expect(writeText).toHaveBeenLastCalledWith(q(`snippet-${tab}`).textContent);
    }
  });

  it('shows the failure hint, not Copied, for the same time when the clipboard refuses', async () => {
    writeText.mockRejectedValue(new Error('denied'));
    render(props());
    await clickAndSettle(q('copy-url'));
    expect(q('copy-url').textContent).toBe('Copy failed');
    act(() => vi.advanceTimersByTime(COPY_FEEDBACK_MS - 1));
    expect(q('copy-url').textContent).toBe('Copy failed');
    act(() => vi.advanceTimersByTime(1));
    expect(q('copy-url').textContent).toBe('Copy');
    Object.defineProperty(navigator, 'clipboard', { value: undefined, configurable: true });
    await clickAndSettle(q('copy-url'));
    expect(q('copy-url').textContent).toBe('Copy failed');
  });

  it('ignores Escape and the backdrop, closes on X and Close, and keeps its tab while closed', () => {
    const p = props();
    render(p);
    pressKey('Escape');
    click(q('connect-backdrop'));
    expect(p.onClose).not.toHaveBeenCalled();
    click(q('connect-x'));
    click(q('connect-close'));
    expect(p.onClose).toHaveBeenCalledTimes(2);

    click(q('connect-tab-curl'));
    render(props({ isOpen: false }));
    expect(dom.container.innerHTML).toBe('');
    dom.unmount();
    render(props());
    expect(q('connect-tab-curl').getAttribute('aria-pressed')).toBe('true');
    expect(q('snippet-curl')).not.toBeNull();
  });
});
