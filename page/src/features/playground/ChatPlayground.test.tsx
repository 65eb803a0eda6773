import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ChatPlayground } from './ChatPlayground';
import { byTestId, mountPoint } from '../../test/dom';
import type { DomMount } from '../../test/dom';
import { controlledStream, jsonResponse, sendPrompt } from '../../test/chatDoubles';

let dom: DomMount;
let requests: { url: string; init?: RequestInit }[];
let answer: (init?: RequestInit) => Promise<Response>;

const q = (id: string) => byTestId(id, dom.container);
const all = (id: string) => [...dom.container.querySelectorAll(`[data-testid="${id}"]`)].map((el) => el.textContent);

function setValue(el: HTMLInputElement | HTMLTextAreaElement, value: string) {
  const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, 'value')!.set!.call(el, value);
  el.dispatchEvent(new Event('input', { bubbles: true }));
}

const send = (text: string) => sendPrompt(dom.container, text);

function render(isRunning = true) {
  dom.render(<ChatPlayground serverHost="0.0.0.0" serverPort={9000} apiKey="" isRunning={isRunning} />);
}

const json = jsonResponse;

beforeEach(() => {
  requests = [];
  answer = async () => json(200, 'OK', { choices: [{ message: { content: 'Hi there' } }], usage: { completion_tokens: 2 } });
  vi.stubGlobal('fetch', async (url: string, init?: RequestInit) => {
    requests.push({ url, init });
    return answer(init);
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
    expect(all('chat-answer')).toEqual(['Error connecting to server: Server returned HTTP 503: Service Unavailable']);
    expect(q('chat-failed')?.getAttribute('aria-label')).toBe('Failed:');
    await send('two');
    const body = JSON.parse(String(requests[1].init!.body)) as { messages: { role: string; content: string }[] };
    expect(body.messages.map((m) => m.role)).toEqual(['system', 'user', 'assistant', 'user']);
  });

  it('ends the error text with the reason in a JSON body', async () => {
    answer = async () => json(503, 'Service Unavailable', { error: { code: 503, message: 'Loading model', type: 'unavailable_error' } });
    render();
    await send('too early');
    expect(all('chat-answer')).toEqual(['Error connecting to server: Server returned HTTP 503: Service Unavailable — Loading model']);
  });

  it('shows "Generating response..." until the first piece, then the final speed in the badge and the footer', async () => {
    const stream = controlledStream();
    answer = async (init) => stream.response(init);
    render();
    await send('Hello');
    expect(all('chat-answer')).toEqual(['Generating response...']);
    // Sent with the button, the prompt has the focus, and keeps it while the answer comes.
    expect((q('chat-input') as HTMLInputElement).readOnly).toBe(true);
    expect(document.activeElement).toBe(q('chat-input'));
    await stream.piece('Hi');
    expect(all('chat-answer')).toEqual(['Hi']);
    await stream.piece(' there');
    await stream.piece('!');
    expect(q('chat-timing')).toBeNull();
    await stream.end();
    expect(all('chat-answer')).toEqual(['Hi there!']);
    const footerSpeed = /^(\d+(?:\.\d)?) tokens\/sec\d+ms$/.exec(q('chat-timing')!.textContent ?? '')![1];
    expect(q('chat-live-speed')!.textContent).toBe(`${footerSpeed} t/s(3 tok)`);
    expect((q('chat-input') as HTMLInputElement).readOnly).toBe(false);
  });

  it('shows an answer that streamed no text as empty, not as still generating', async () => {
    const stream = controlledStream();
    answer = async (init) => stream.response(init);
    render();
    await send('Hello');
    await stream.end();
    expect(all('chat-answer')).toEqual(['']);
    expect(q('chat-live-speed')!.textContent).toBe('0 t/s(0 tok)');
    // Only the last answer waits: the empty one before it stays empty.
    const next = controlledStream();
    answer = async (init) => next.response(init);
    await send('Again');
    expect(all('chat-answer')).toEqual(['', 'Generating response...']);
    await next.end();
  });

  it('clearing the conversation aborts the answer in flight and drops it', async () => {
    const stream = controlledStream();
    answer = async (init) => stream.response(init);
    render();
    await send('Hello');
    await stream.piece('Hi');
    await act(async () => {
      q('chat-clear')!.click();
      await new Promise((r) => setTimeout(r, 5));
    });
    expect(stream.aborted()).toBe(true);
    expect(all('chat-answer')).toEqual([]);
    expect((q('chat-input') as HTMLInputElement).readOnly).toBe(false);
    // The next question goes out at once, with the cleared conversation.
    answer = async () => json(200, 'OK', { choices: [{ message: { content: 'Next' } }] });
    act(() => q('chat-stream')!.click());
    await send('again');
    expect(requests).toHaveLength(2);
    expect(all('chat-answer')).toEqual(['Next']);
  });

  it('leaving the tab aborts the answer in flight', async () => {
    const stream = controlledStream();
    answer = async (init) => stream.response(init);
    render();
    await send('Hello');
    await stream.piece('Hi');
    act(() => dom.unmount());
    expect(stream.aborted()).toBe(true);
  });

  it('keeps a streaming answer in view unless the list was scrolled up', async () => {
    const stream = controlledStream();
    answer = async (init) => stream.response(init);
    render();
    const list = q('chat-messages') as HTMLElement;
    let height = 1000;
    Object.defineProperty(list, 'scrollHeight', { configurable: true, get: () => height });
    Object.defineProperty(list, 'clientHeight', { configurable: true, get: () => 200 });
    Object.defineProperty(list, 'scrollTop', { configurable: true, writable: true, value: 0 });
    await send('Hello');
    expect(list.scrollTop).toBe(1000);
    height = 1300;
    await stream.piece('more');
    expect(list.scrollTop).toBe(1300);
    // The user scrolls up: the list stays where they left it.
    list.scrollTop = 400;
    act(() => {
      list.dispatchEvent(new Event('scroll'));
    });
    height = 1600;
    await stream.piece(' and more');
    expect(list.scrollTop).toBe(400);
    // Back at the end, it follows again.
    list.scrollTop = 1400;
    act(() => {
      list.dispatchEvent(new Event('scroll'));
    });
    height = 1900;
    await stream.piece('!');
    expect(list.scrollTop).toBe(1900);
    await stream.end();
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
