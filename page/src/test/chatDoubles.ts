// Stand-ins for the answers of a chat server in the page's jsdom tests, whose
// fetch classes are not Node's: bodies are read the way the page reads them.
import { act } from 'react';

export type Wait = (ms: number) => Promise<unknown>;
const realWait: Wait = (ms) => new Promise((r) => setTimeout(r, ms));

/** A response of one JSON body. */
export function jsonResponse(status: number, statusText: string, body: unknown): Response {
  const bytes = new TextEncoder().encode(JSON.stringify(body));
  let sent = false;
  const reader = {
    read: async (): Promise<ReadableStreamReadResult<Uint8Array>> => {
      if (sent) return { done: true, value: undefined };
      sent = true;
      return { done: false, value: bytes };
    },
    cancel: async () => undefined,
  };
  return {
    ok: status >= 200 && status < 300,
    status,
    statusText,
    body: { getReader: () => reader, cancel: async () => undefined },
  } as unknown as Response;
}

/** How long a test waits for the playground to draw what it was sent before it calls it hung. */
const DRAW_HANG_MS = 30_000;

/** Lets the page work, `wait` by `wait`, until `done` holds. */
async function until(done: () => boolean, wait: Wait, what: string): Promise<void> {
  for (let waited = 0; !done(); waited += 5) {
    if (waited > DRAW_HANG_MS) throw new Error(`the playground never ${what}`);
    await act(() => wait(5));
  }
}

const lastAnswer = () => [...document.querySelectorAll('[data-testid="chat-answer"]')].at(-1)?.textContent ?? null;
const generating = () => document.querySelector<HTMLInputElement>('[data-testid="chat-input"]')?.readOnly === true;

/**
 * A streamed answer whose chunks the test hands over one by one. Aborting the
 * request's signal breaks the read off as a real fetch body does. Each hand-over
 * lets the page work (`wait` by `wait`, real or fake timers) until it has drawn the
 * answer so far, has refused the rest of the body, or is no longer generating; the
 * end, until the answer is over.
 */
export function controlledStream(wait: Wait = realWait) {
  const waiting: { resolve(r: ReadableStreamReadResult<Uint8Array>): void; reject(e: unknown): void }[] = [];
  const queued: ReadableStreamReadResult<Uint8Array>[] = [];
  let signal: AbortSignal | undefined;
  let cancelled = false;
  const encoder = new TextEncoder();
  const deliver = (r: ReadableStreamReadResult<Uint8Array>) => {
    const reader = waiting.shift();
    if (reader) reader.resolve(r);
    else queued.push(r);
  };
  const response = (init?: RequestInit) => {
    signal = init?.signal ?? undefined;
    signal?.addEventListener('abort', () => waiting.splice(0).forEach((w) => w.reject(new DOMException('aborted', 'AbortError'))));
    return {
      ok: true,
      status: 200,
      statusText: 'OK',
      body: {
        getReader: () => ({
          read: () =>
            new Promise<ReadableStreamReadResult<Uint8Array>>((resolve, reject) => {
              if (signal?.aborted) reject(new DOMException('aborted', 'AbortError'));
              else if (queued.length > 0) resolve(queued.shift()!);
              else waiting.push({ resolve, reject });
            }),
          cancel: async () => {
            cancelled = true;
          },
        }),
      },
    } as unknown as Response;
  };
  let sent = '';
  return {
    response,
    aborted: () => signal?.aborted === true,
    /** Whether the page refused the rest of the body. */
    cancelled: () => cancelled,
    piece: async (text: string) => {
      sent += text;
      act(() =>
        deliver({ done: false, value: encoder.encode(`data: ${JSON.stringify({ choices: [{ delta: { content: text } }] })}\n\n`) }),
      );
      await until(() => lastAnswer() === sent || cancelled || !generating(), wait, `drew ${JSON.stringify(sent.slice(-40))}`);
    },
    end: async () => {
      act(() => deliver({ done: true, value: undefined }));
      await until(() => !generating(), wait, 'ended the answer');
    },
  };
}

/** How long a test waits for the playground to take a send in before it calls it hung. */
const SEND_HANG_MS = 30_000;

/**
 * Types `text` into the playground under `container` and sends it, then lets the page
 * work until the send has led somewhere: a new answer that is finished, or one that is
 * streaming (its empty message shown, the box still disabled).
 */
export async function sendPrompt(container: ParentNode, text: string, wait: Wait = realWait): Promise<void> {
  const q = (id: string) => container.querySelector<HTMLElement>(`[data-testid="${id}"]`);
  const answers = () => container.querySelectorAll('[data-testid="chat-answer"]').length;
  const input = q('chat-input') as HTMLInputElement;
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  act(() => {
    setter.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
  const before = answers();
  await act(async () => {
    q('chat-send')!.click();
  });
  for (let waited = 0; answers() <= before; waited += 5) {
    if (waited > SEND_HANG_MS) throw new Error(`no answer to ${JSON.stringify(text)} appeared`);
    await act(() => wait(5));
  }
}
