import { describe, expect, it } from 'vitest';
import { chatRequestInit, NO_RESPONSE_CONTENT, readWholeAnswer, requestChat } from './chatRequest';
import type { ChatRequest } from './chatRequest';
import { clientEndpoint } from './endpoint';

const REQUEST: ChatRequest = {
  baseUrl: 'http://127.0.0.1:8080',
  apiKey: '',
  messages: [
    { role: 'system', content: 'sys' },
    { role: 'user', content: 'hi' },
  ],
  temperature: 0.7,
  maxTokens: 1024,
  stream: true,
};

/** A fetch that answers with a fixed response and remembers what it was asked. */
function fakeFetch(response: Response | Error) {
  const calls: { url: string; init?: RequestInit }[] = [];
  const fn = (async (url: RequestInfo | URL, init?: RequestInit) => {
    calls.push({ url: String(url), init });
    if (response instanceof Error) throw response;
    return response;
  }) as typeof fetch;
  return { fn, calls };
}

/** A clock that moves by the given steps, one per reading. */
function steppingClock(steps: number[]): () => number {
  let t = 1000;
  let i = 0;
  return () => (t += steps[Math.min(i++, steps.length - 1)]);
}

/** A body that arrives in these chunks, one read each. */
function chunked(texts: string[]): ReadableStream<Uint8Array> {
  const encoder = new TextEncoder();
  let i = 0;
  return new ReadableStream<Uint8Array>({
    pull(controller) {
      if (i < texts.length) controller.enqueue(encoder.encode(texts[i++]));
      else controller.close();
    },
  });
}

const sse = (pieces: string[]) =>
  pieces.map((p) => `data: {"choices":[{"delta":{"content":${JSON.stringify(p)}}}]}\n\n`).join('') + 'data: [DONE]\n\n';

describe('clientEndpoint', () => {
  it.each([
    ['0.0.0.0', 9000, 'http://127.0.0.1:9000'],
    ['127.0.0.1', 8080, 'http://127.0.0.1:8080'],
    ['', 8080, 'http://127.0.0.1:8080'],
    ['192.168.1.20', 8081, 'http://192.168.1.20:8081'],
    ['0.0.0.00', 8080, 'http://0.0.0.00:8080'],
    ['localhost', 1, 'http://localhost:1'],
  ])('%j and %j give %s', (host, port, base) => {
    expect(clientEndpoint(host, port)).toBe(base);
  });
});

describe('the request', () => {
  it.each([
    ['', undefined],
    ['sk-test', 'Bearer sk-test'],
  ])('with the key %j sends the authorization %j and the body in order', (apiKey, authorization) => {
    const init = chatRequestInit({ ...REQUEST, apiKey, messages: [{ role: 'user', content: 'x', elapsedMs: 5 } as never] });
    const headers = init.headers as Record<string, string>;
    expect(headers['Content-Type']).toBe('application/json');
    expect(headers.Authorization).toBe(authorization);
    expect(Object.keys(headers)).toHaveLength(authorization ? 2 : 1);
    expect(init.body).toBe(
      '{"model":"default","messages":[{"role":"user","content":"x"}],"temperature":0.7,"max_tokens":1024,"stream":true}',
    );
  });

  it('reports a non-2xx status with its code and text', async () => {
    const { fn, calls } = fakeFetch(new Response('{}', { status: 503, statusText: 'Service Unavailable' }));
    await expect(requestChat(REQUEST, { fetch: fn })).rejects.toThrow('Server returned HTTP 503: Service Unavailable');
    expect(calls[0].url).toBe('http://127.0.0.1:8080/v1/chat/completions');
  });

  it('passes on a request that cannot be made', async () => {
    const { fn } = fakeFetch(new TypeError('Failed to fetch'));
    await expect(requestChat(REQUEST, { fetch: fn })).rejects.toThrow('Failed to fetch');
  });
});

describe('streamed answers', () => {
  it('shows a live speed only after 80 ms and more than one piece, then the final speed from the send', async () => {
    const live: (number | undefined)[] = [];
    const texts: string[] = [];
    let started = 0;
    // Clock readings: start, piece 1 (+100), piece 2 (+50), piece 3 (+50), end (+50).
    const outcome = await requestChat(REQUEST, {
      fetch: fakeFetch(new Response(chunked([sse(['a']), sse(['b']), sse(['c'])]))).fn,
      now: steppingClock([0, 100, 50, 50, 50]),
      onStreamStart: () => (started += 1),
      onPiece: (text, _count, speed) => {
        texts.push(text);
        live.push(speed);
      },
    });
    expect(started).toBe(1);
    expect(texts).toEqual(['a', 'ab', 'abc']);
    expect(live).toEqual([undefined, undefined, 30]); // 3 pieces in 100 ms since the first
    expect(outcome).toEqual({ text: 'abc', count: 3, elapsedMs: 250, tokensPerSec: 12, cut: false });
  });

  it('reports the pieces that arrive together once, with the speed the last of them made', async () => {
    const calls: [string, number, number | undefined][] = [];
    await requestChat(REQUEST, {
      fetch: fakeFetch(new Response(chunked([sse(['a', 'b']), sse(['c', 'd', 'e'])]))).fn,
      now: steppingClock([0, 10, 10, 100, 10, 10, 10]),
      onPiece: (text, count, speed) => calls.push([text, count, speed]),
    });
    // The second chunk's pieces come 110, 120 and 130 ms after the first: 5 pieces in 130 ms.
    expect(calls).toEqual([
      ['ab', 2, undefined],
      ['abcde', 5, 38.5],
    ]);
  });

  it('a single piece never shows a live speed', async () => {
    const live: (number | undefined)[] = [];
    const outcome = await requestChat(REQUEST, {
      fetch: fakeFetch(new Response(sse(['only']))).fn,
      now: steppingClock([0, 500, 500]),
      onPiece: (_t, _c, speed) => live.push(speed),
    });
    expect(live).toEqual([undefined]);
    expect(outcome).toEqual({ text: 'only', count: 1, elapsedMs: 1000, tokensPerSec: 1, cut: false });
  });

  it('a body that breaks off fails the send', async () => {
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        controller.enqueue(new TextEncoder().encode(sse(['x'])));
        controller.error(new Error('network error'));
      },
    });
    await expect(requestChat(REQUEST, { fetch: fakeFetch(new Response(body)).fn })).rejects.toThrow('network error');
  });
});

describe('whole answers', () => {
  it.each([
    [{ choices: [{ message: { content: 'one two  three' } }], usage: { completion_tokens: 12 } }, 'one two  three', 12],
    [{ choices: [{ message: { content: 'one two three' } }] }, 'one two three', 3],
    [{ choices: [{ message: { content: 'a b' } }], usage: { completion_tokens: 0 } }, 'a b', 2],
    [{ choices: [{ message: { content: '' } }] }, NO_RESPONSE_CONTENT, 3],
    [{ choices: [] }, NO_RESPONSE_CONTENT, 3],
    [{}, NO_RESPONSE_CONTENT, 3],
  ])('%j reads as %j with %j tokens', (answer, text, tokens) => {
    expect(readWholeAnswer(answer)).toEqual({ text, tokens });
  });

  it('measures the speed from the send; a body that is not JSON fails', async () => {
    const whole = JSON.stringify({ choices: [{ message: { content: 'x y' } }], usage: { completion_tokens: 4 } });
    const outcome = await requestChat(
      { ...REQUEST, stream: false },
      {
        fetch: fakeFetch(new Response(whole)).fn,
        now: steppingClock([0, 400]),
      },
    );
    expect(outcome).toEqual({ text: 'x y', count: 4, elapsedMs: 400, tokensPerSec: 10, cut: false });
    await expect(requestChat({ ...REQUEST, stream: false }, { fetch: fakeFetch(new Response('<html>')).fn })).rejects.toThrow();
  });
});
