// What the playground keeps of answers of any size, and how long it waits for a
// server that stops sending: hostile bodies made on demand, so a test never holds
// more than the playground itself would.
import { describe, expect, it } from 'vitest';
import { ANSWER_MAX_CHARS, ELLIPSIS, ERROR_BODY_MAX_BYTES, ERROR_REASON_MAX_CHARS, WHOLE_ANSWER_MAX_BYTES } from './answerLimits';
import { SERVER_STOPPED_ANSWERING } from './bodyReader';
import { requestChat, statusMessage } from './chatRequest';
import type { ChatRequest } from './chatRequest';

const REQUEST: ChatRequest = {
  baseUrl: 'http://127.0.0.1:8080',
  apiKey: '',
  messages: [{ role: 'user', content: 'hi' }],
  temperature: 0.7,
  maxTokens: 1024,
  stream: true,
};

const encoder = new TextEncoder();
const MiB = 1024 * 1024;

/**
 * A body made chunk by chunk as it is read: `chunk(i)` gives the i-th chunk, or
 * null at the end, or 'stall' for a server that sends nothing more. It counts
 * what was sent and whether the reader refused the rest.
 */
function madeBody(chunk: (i: number) => string | Uint8Array | null | 'stall') {
  const seen = { bytes: 0, cancelled: false };
  let i = 0;
  const body = new ReadableStream<Uint8Array>(
    {
      pull(controller) {
        const next = chunk(i++);
        if (next === 'stall') return new Promise<void>(() => undefined);
        if (next === null) {
          controller.close();
          return undefined;
        }
        const bytes = typeof next === 'string' ? encoder.encode(next) : next;
        seen.bytes += bytes.byteLength;
        controller.enqueue(bytes);
        return undefined;
      },
      cancel() {
        seen.cancelled = true;
      },
    },
    { highWaterMark: 0 },
  );
  return { body, seen };
}

const answering = (response: Response) => (async () => response) as typeof fetch;
const sseLine = (piece: string) => `data: ${JSON.stringify({ choices: [{ delta: { content: piece } }] })}\n\n`;

describe('a streamed answer', () => {
  it('is kept up to its bound; the rest is not read, and the outcome says it was cut', async () => {
    const piece = 'x'.repeat(64 * 1024);
    // Endless: only the reader's refusal ends it.
    const { body, seen } = madeBody(() => sseLine(piece));
    let shown = '';
    const outcome = await requestChat(REQUEST, { fetch: answering(new Response(body)), onPiece: (text) => (shown = text) });
    expect(outcome.cut).toBe(true);
    expect(outcome.text).toHaveLength(ANSWER_MAX_CHARS);
    expect(shown).toBe(outcome.text);
    expect(seen.cancelled).toBe(true);
    expect(seen.bytes).toBeLessThan(ANSWER_MAX_CHARS + 2 * piece.length);
  });

  it('that ends exactly at the bound is whole', async () => {
    const { body } = madeBody((i) => (i === 0 ? sseLine('y'.repeat(ANSWER_MAX_CHARS)) : i === 1 ? 'data: [DONE]\n\n' : null));
    const outcome = await requestChat(REQUEST, { fetch: answering(new Response(body)) });
    expect(outcome).toMatchObject({ cut: false, count: 1 });
    expect(outcome.text).toHaveLength(ANSWER_MAX_CHARS);
  });

  it('keeps a pair of UTF-16 halves together at the bound', async () => {
    const { body } = madeBody((i) => (i === 0 ? sseLine('a'.repeat(ANSWER_MAX_CHARS - 1) + '😀') : null));
    const outcome = await requestChat(REQUEST, { fetch: answering(new Response(body)) });
    expect(outcome.cut).toBe(true);
    expect(outcome.text).toBe('a'.repeat(ANSWER_MAX_CHARS - 1));
  });

  it('whose line never ends is given up on, keeping what came before it', async () => {
    const { body, seen } = madeBody((i) => (i === 0 ? sseLine('before') : 'z'.repeat(256 * 1024)));
    const outcome = await requestChat(REQUEST, { fetch: answering(new Response(body)) });
    expect(outcome).toMatchObject({ text: 'before', cut: true });
    expect(seen.cancelled).toBe(true);
    expect(seen.bytes).toBeLessThan(4 * MiB);
  });

  it('that stops sending fails with a message once its silence bound has passed', async () => {
    const { body, seen } = madeBody((i) => (i === 0 ? sseLine('Hi') : 'stall'));
    const shown: string[] = [];
    await expect(
      requestChat(REQUEST, { fetch: answering(new Response(body)), silenceMs: 50, onPiece: (text) => shown.push(text) }),
    ).rejects.toThrow(SERVER_STOPPED_ANSWERING(50));
    expect(shown).toEqual(['Hi']);
    expect(seen.cancelled).toBe(true);
    expect(SERVER_STOPPED_ANSWERING(60_000)).toBe('The server stopped answering: nothing arrived for 60 s.');
  });

  it('that stops sending is ended at once by an abort, long before its silence bound', async () => {
    const { body } = madeBody((i) => (i === 0 ? sseLine('Hi') : 'stall'));
    const controller = new AbortController();
    // As fetch does: aborting the request errors its body.
    const response = new Response(
      body.pipeThrough(new TransformStream(), { signal: controller.signal }).pipeThrough(new TransformStream()),
    );
    const asked = requestChat(REQUEST, {
      fetch: answering(response),
      signal: controller.signal,
      onPiece: () => controller.abort(),
    });
    await expect(asked).rejects.toThrow(/abort/i);
  });
});

describe('a whole answer', () => {
  const whole = (content: string) =>
    JSON.stringify({ choices: [{ message: { role: 'assistant', content } }], usage: { completion_tokens: 7 } });

  it('beyond its byte bound is read no further; its text is the start of the answer', async () => {
    const head = '{"choices":[{"finish_reason":"length","index":0,"message":{"role":"assistant","content":"';
    const { body, seen } = madeBody((i) => (i === 0 ? head : 'w '.repeat(32 * 1024)));
    const outcome = await requestChat({ ...REQUEST, stream: false }, { fetch: answering(new Response(body)) });
    expect(outcome.cut).toBe(true);
    expect(outcome.text).toBe('w '.repeat(ANSWER_MAX_CHARS / 2));
    expect(outcome.count).toBe(ANSWER_MAX_CHARS / 2 + 1);
    expect(seen.cancelled).toBe(true);
    expect(seen.bytes).toBeLessThanOrEqual(WHOLE_ANSWER_MAX_BYTES + 64 * 1024);
  });

  it('within its byte bound but longer than an answer is kept cut', async () => {
    const outcome = await requestChat(
      { ...REQUEST, stream: false },
      { fetch: answering(new Response(whole('v'.repeat(ANSWER_MAX_CHARS + 10)))) },
    );
    expect(outcome).toMatchObject({ cut: true, count: 7 });
    expect(outcome.text).toHaveLength(ANSWER_MAX_CHARS);
  });

  it('beyond its byte bound with no answer text at its start fails clearly', async () => {
    const { body } = madeBody(() => ' '.repeat(64 * 1024));
    await expect(requestChat({ ...REQUEST, stream: false }, { fetch: answering(new Response(body)) })).rejects.toThrow(
      /larger than 4 MiB and its beginning holds no answer text/,
    );
  });

  it('whose body stalls fails once its silence bound has passed', async () => {
    const { body } = madeBody((i) => (i === 0 ? '{"choices":[' : 'stall'));
    await expect(requestChat({ ...REQUEST, stream: false }, { fetch: answering(new Response(body)), silenceMs: 50 })).rejects.toThrow(
      SERVER_STOPPED_ANSWERING(50),
    );
  });
});

describe('the failure text of a refused request', () => {
  const status = 'Server returned HTTP 500: Internal Server Error';
  const refused = (text: string) => new Response(text, { status: 500, statusText: 'Internal Server Error' });

  it.each([
    ['a short reason', '{"error":{"code":500,"message":"boom","type":"server_error"}}', `${status} — boom`],
    [
      'a long reason, cut',
      JSON.stringify({ error: { message: 'r'.repeat(ERROR_REASON_MAX_CHARS + 1) } }),
      `${status} — ${'r'.repeat(ERROR_REASON_MAX_CHARS)}${ELLIPSIS}`,
    ],
    [
      'a reason of exactly the bound',
      JSON.stringify({ error: { message: 'r'.repeat(ERROR_REASON_MAX_CHARS) } }),
      `${status} — ${'r'.repeat(ERROR_REASON_MAX_CHARS)}`,
    ],
    ['a blank reason', '{"error":{"message":"  "}}', status],
    ['a body that is not JSON', '<html>oops</html>', status],
  ])('%s', async (_label, body, expected) => {
    expect(await statusMessage(refused(body))).toBe(expected);
  });

  it('of a body of any size reads only its start, and quotes the reason cut', async () => {
    const { body, seen } = madeBody((i) => (i === 0 ? '{"error":{"code":500,"message":"' : 'e'.repeat(1024 * 1024)));
    const text = await statusMessage(new Response(body, { status: 500, statusText: 'Internal Server Error' }));
    expect(text).toBe(`${status} — ${'e'.repeat(ERROR_REASON_MAX_CHARS)}${ELLIPSIS}`);
    expect(seen.cancelled).toBe(true);
    expect(seen.bytes).toBeLessThanOrEqual(ERROR_BODY_MAX_BYTES + 1024 * 1024);
  });
});
