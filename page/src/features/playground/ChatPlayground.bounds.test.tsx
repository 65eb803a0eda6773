// The playground with answers a real server rarely sends: too long, never ending,
// stopping half-way, and a router's folder of models.
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ChatPlayground } from './ChatPlayground';
import type { ChatPlaygroundProps } from './ChatPlayground';
import { ANSWER_CUT_NOTICE, ANSWER_MAX_CHARS } from './answerLimits';
import { SERVER_SILENCE_MS, SERVER_STOPPED_ANSWERING } from './bodyReader';
import { byTestId, mountPoint } from '../../test/dom';
import type { DomMount } from '../../test/dom';
import { controlledStream, jsonResponse, sendPrompt } from '../../test/chatDoubles';
import type { Wait } from '../../test/chatDoubles';

let dom: DomMount;
let requests: { url: string; init?: RequestInit }[];
let answer: (url: string, init?: RequestInit) => Response;
let wait: Wait;

const q = (id: string) => byTestId(id, dom.container);
const all = (id: string) => [...dom.container.querySelectorAll(`[data-testid="${id}"]`)].map((el) => el.textContent);
const render = (over: Partial<ChatPlaygroundProps> = {}) =>
  dom.render(<ChatPlayground serverHost="127.0.0.1" serverPort={9000} apiKey="" isRunning {...over} />);

const send = (text: string) => sendPrompt(dom.container, text, wait);

beforeEach(() => {
  requests = [];
  wait = (ms) => new Promise((r) => setTimeout(r, ms));
  vi.stubGlobal('fetch', async (url: string, init?: RequestInit) => {
    requests.push({ url, init });
    return answer(url, init);
  });
  dom = mountPoint();
});

afterEach(() => {
  dom.cleanup();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('answers beyond what the playground keeps', () => {
  it('shows the kept start of a whole answer and says that it was cut', async () => {
    answer = () => jsonResponse(200, 'OK', { choices: [{ message: { content: 'long '.repeat(ANSWER_MAX_CHARS / 4) } }] });
    render();
    act(() => q('chat-stream')!.click());
    await send('Write forever');
    const shown = all('chat-answer');
    expect(shown).toHaveLength(1);
    expect(shown[0]).toHaveLength(ANSWER_MAX_CHARS);
    expect(all('chat-cut')).toEqual([ANSWER_CUT_NOTICE]);
    expect((q('chat-input') as HTMLInputElement).readOnly).toBe(false);
  });

  it('stops reading a streamed answer at the bound and says so under it', async () => {
    const stream = controlledStream();
    answer = (_url, init) => stream.response(init);
    render();
    await send('Write forever');
    await stream.piece('x'.repeat(ANSWER_MAX_CHARS - 10));
    expect(all('chat-cut')).toEqual([]);
    await stream.piece('y'.repeat(20));
    expect(stream.cancelled()).toBe(true);
    expect(all('chat-answer')[0]).toBe('x'.repeat(ANSWER_MAX_CHARS - 10) + 'y'.repeat(10));
    expect(all('chat-cut')).toEqual([ANSWER_CUT_NOTICE]);
    expect(q('chat-timing')).not.toBeNull();
  });
});

describe('a server that stops sending', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    wait = (ms) => vi.advanceTimersByTimeAsync(ms);
  });

  it('ends the answer with a message once nothing came for the silence bound', async () => {
    const stream = controlledStream(wait);
    answer = (_url, init) => stream.response(init);
    render();
    await send('Hello');
    await stream.piece('Hi');
    await act(() => wait(SERVER_SILENCE_MS - 1000));
    expect(all('chat-answer')).toEqual(['Hi']);
    expect((q('chat-send') as HTMLButtonElement).disabled).toBe(true);
    await act(() => wait(1000));
    expect(all('chat-answer')).toEqual(['Hi', `Error connecting to server: ${SERVER_STOPPED_ANSWERING(SERVER_SILENCE_MS)}`]);
    expect(stream.cancelled()).toBe(true);
    expect((q('chat-input') as HTMLInputElement).readOnly).toBe(false);
  });

  it('is left at once by Clear, and no message follows', async () => {
    const stream = controlledStream(wait);
    answer = (_url, init) => stream.response(init);
    render();
    await send('Hello');
    await stream.piece('Hi');
    act(() => q('chat-clear')!.click());
    expect(stream.aborted()).toBe(true);
    expect((q('chat-input') as HTMLInputElement).readOnly).toBe(false);
    await act(() => wait(2 * SERVER_SILENCE_MS));
    expect(all('chat-answer')).toEqual([]);
  });
});

describe('a router', () => {
  const LIST = { object: 'list', data: [{ id: 'tiny' }, { id: 'qwen3-8b' }] };

  it('is asked for its models, and the chat names the chosen one it serves', async () => {
    answer = (url) =>
      url.endsWith('/v1/models') ? jsonResponse(200, 'OK', LIST) : jsonResponse(200, 'OK', { choices: [{ message: { content: 'ok' } }] });
    render({ routerMode: true, chosenModel: '/home/u/Models/qwen3-8b.gguf', apiKey: 'sk-1' });
    act(() => q('chat-stream')!.click());
    expect(q('chat-model')).toBeNull();
    await send('Hi');
    expect(requests.map((r) => r.url)).toEqual(['http://127.0.0.1:9000/v1/models', 'http://127.0.0.1:9000/v1/chat/completions']);
    expect(requests[0].init?.headers).toEqual({ Authorization: 'Bearer sk-1' });
    expect((JSON.parse(String(requests[1].init?.body)) as { model: string }).model).toBe('qwen3-8b');
    expect(q('chat-model')!.textContent).toBe('Model:qwen3-8b');
    expect(all('chat-answer')).toEqual(['ok']);
  });

  it('that lists nothing fails the send with a clear message, asking nothing more', async () => {
    answer = () => jsonResponse(200, 'OK', { object: 'list', data: [] });
    render({ routerMode: true });
    await send('Hi');
    expect(requests).toHaveLength(1);
    expect(all('chat-answer')[0]).toMatch(/^Error connecting to server: The server lists no model to chat with/);
  });
});
