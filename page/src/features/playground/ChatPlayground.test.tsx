import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ChatPlayground } from './ChatPlayground';
import { byTestId, mountPoint } from '../../test/dom';
import type { DomMount } from '../../test/dom';

let dom: DomMount;
let requests: { url: string; init?: RequestInit }[];
let answer: () => Promise<Response>;

const q = (id: string) => byTestId(id, dom.container);
const all = (id: string) => [...dom.container.querySelectorAll(`[data-testid="${id}"]`)].map((el) => el.textContent);

function setValue(el: HTMLInputElement | HTMLTextAreaElement, value: string) {
  const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, 'value')!.set!.call(el, value);
  el.dispatchEvent(new Event('input', { bubbles: true }));
}

async function send(text: string) {
  act(() => setValue(q('chat-input') as HTMLInputElement, text));
  await act(async () => {
    q('chat-send')!.click();
    await new Promise((r) => setTimeout(r, 20));
  });
}

function render(isRunning = true) {
  dom.render(<ChatPlayground serverHost="0.0.0.0" serverPort={9000} apiKey="" isRunning={isRunning} />);
}

// A minimal Response for jsdom, whose fetch classes are not Node's.
function json(status: number, statusText: string, body: unknown): Response {
  return { ok: status >= 200 && status < 300, status, statusText, json: async () => body, body: null } as unknown as Response;
}

beforeEach(() => {
  requests = [];
  answer = async () => json(200, 'OK', { choices: [{ message: { content: 'Hi there' } }], usage: { completion_tokens: 2 } });
  vi.stubGlobal('fetch', async (url: string, init?: RequestInit) => {
    requests.push({ url, init });
    return answer();
  });
  dom = mountPoint();
});

afterEach(() => {
  dom.cleanup();
  vi.unstubAllGlobals();
});

describe('ChatPlayground', () => {
  it('shows the chat address, the default prompt and the placeholders', () => {
    render(false);
    expect(q('chat-url')!.textContent).toBe('http://127.0.0.1:9000/v1/chat/completions');
    expect(q('chat-system')!.textContent).toBe('System Prompt:You are a helpful, intelligent AI assistant powered by llama.cpp.');
    expect((q('chat-input') as HTMLInputElement).placeholder).toBe('Launch server to begin chat testing...');
    expect((q('chat-send') as HTMLButtonElement).disabled).toBe(true);
    render(true);
    expect((q('chat-input') as HTMLInputElement).placeholder).toBe('Type a prompt or question...');
  });

  it('sends the old system message after the prompt box changed, and clear takes the new one', async () => {
    render();
    act(() => q('chat-stream')!.click()); // whole answers
    act(() => setValue(q('chat-system-prompt') as HTMLTextAreaElement, 'Be brief.'));
    await send('  Hello  ');
    const body = JSON.parse(String(requests[0].init!.body)) as { messages: unknown[]; stream: boolean };
    expect(body.messages).toEqual([
      { role: 'system', content: 'You are a helpful, intelligent AI assistant powered by llama.cpp.' },
      { role: 'user', content: 'Hello' },
    ]);
    expect(body.stream).toBe(false);
    expect(all('chat-answer')).toEqual(['Hi there']);
    expect(q('chat-timing')!.textContent).toMatch(/^\d+(\.\d)? tokens\/sec\d+ms$/);
    expect(q('chat-live-speed')).toBeNull();
    act(() => q('chat-clear')!.click());
    expect(q('chat-system')!.textContent).toBe('System Prompt:Be brief.');
    expect(all('chat-answer')).toEqual([]);
  });

  it('shows a failed send as an answer and sends it again with the next message', async () => {
    answer = async () => json(503, 'Service Unavailable', {});
    render();
    await send('one');
    expect(all('chat-answer')).toEqual(['❌ Error connecting to server: Server returned HTTP 503: Service Unavailable']);
    await send('two');
    const body = JSON.parse(String(requests[1].init!.body)) as { messages: { role: string; content: string }[] };
    expect(body.messages.map((m) => m.role)).toEqual(['system', 'user', 'assistant', 'user']);
  });

  it('pings the health address: 503 is Offline, 200 is OK', async () => {
    render();
    answer = async () => json(503, 'Service Unavailable', {});
    await act(async () => {
      q('chat-ping')!.click();
      await new Promise((r) => setTimeout(r, 10));
    });
    expect(requests[0].url).toBe('http://127.0.0.1:9000/health');
    expect(requests[0].init).toBeUndefined();
    expect(q('chat-health')!.textContent).toBe(' Offline');
    answer = async () => json(200, 'OK', { status: 'ok' });
    await act(async () => {
      q('chat-ping')!.click();
      await new Promise((r) => setTimeout(r, 10));
    });
    expect(q('chat-health')!.textContent).toBe(' 200 OK');
  });
});
