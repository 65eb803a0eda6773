import { CHAT_PATH, HEALTH_PATH } from './endpoint';
import { StreamReader } from './streamReader';

export type ChatRole = 'system' | 'user' | 'assistant';

/** One message as the server receives it. */
export interface ChatTurn {
  role: ChatRole;
  content: string;
}

export interface ChatRequest {
  /** The server's base address, e.g. "http://127.0.0.1:8080". */
  baseUrl: string;
  /** Sent as "Bearer KEY" when not empty. */
  apiKey: string;
  messages: readonly ChatTurn[];
  temperature: number;
  maxTokens: number;
  stream: boolean;
}

/** What a finished answer measured. */
export interface ChatOutcome {
  text: string;
  /** Pieces received (streamed) or tokens counted (whole). */
  count: number;
  elapsedMs: number;
  tokensPerSec: number;
}

export interface ChatHooks {
  fetch?: typeof fetch;
  /** A clock in milliseconds. */
  now?: () => number;
  /** Aborting it ends the request (the server stops generating an answer nobody reads). */
  signal?: AbortSignal;
  /** A streamed answer is about to be read (its empty message can be shown). */
  onStreamStart?: () => void;
  /**
   * Another piece arrived: the text so far, the piece count, and the live speed
   * when it is (re)computed — undefined leaves the speed shown before unchanged.
   */
  onPiece?: (text: string, count: number, liveSpeed: number | undefined) => void;
}

/** The live speed is shown only once more than this has passed since the first piece. */
export const LIVE_RATE_MIN_MS = 80;
export const NO_RESPONSE_CONTENT = 'No response content';

export const round1 = (value: number): number => Math.round(value * 10) / 10;

/** Pieces per second over `ms` milliseconds, to one decimal; 0 for no time at all. */
export function rate(count: number, ms: number): number {
  return ms === 0 ? 0 : round1((count / ms) * 1000);
}

export function chatRequestInit(request: ChatRequest): RequestInit {
  const headers: Record<string, string> = { 'Content-Type': 'application/json' };
  if (request.apiKey !== '') headers.Authorization = `Bearer ${request.apiKey}`;
  return {
    method: 'POST',
    headers,
    body: JSON.stringify({
      model: 'default',
      messages: request.messages.map(({ role, content }) => ({ role, content })),
      temperature: request.temperature,
      max_tokens: request.maxTokens,
      stream: request.stream,
    }),
  };
}

function member(value: unknown, key: string): unknown {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>)[key] : undefined;
}

/**
 * The failure text of an answer that is not 2xx: its status, and the server's
 * own reason when the body is JSON with `error.message` (llama-server answers
 * 503 with "Loading model" while the model loads).
 */
export async function statusMessage(response: Response): Promise<string> {
  const status = `Server returned HTTP ${response.status}: ${response.statusText}`;
  let reason: unknown;
  try {
    reason = member(member(await response.json(), 'error'), 'message');
  } catch {
    reason = undefined;
  }
  return typeof reason === 'string' && reason.trim() !== '' ? `${status} — ${reason}` : status;
}

/** The text and token count of a whole (not streamed) answer. */
export function readWholeAnswer(answer: unknown): { text: string; tokens: number } {
  const choices = member(answer, 'choices');
  const content = member(member(Array.isArray(choices) ? choices[0] : undefined, 'message'), 'content');
  const text = typeof content === 'string' && content !== '' ? content : NO_RESPONSE_CONTENT;
  const reported = member(member(answer, 'usage'), 'completion_tokens');
  const tokens = typeof reported === 'number' && reported !== 0 ? reported : text.split(' ').length;
  return { text, tokens };
}

/**
 * Sends one chat request and reads its answer, streamed or whole. Throws with
 * a readable message when the request cannot be made, the status is not 2xx,
 * the body breaks off or a whole answer is not JSON.
 */
export async function requestChat(request: ChatRequest, hooks: ChatHooks = {}): Promise<ChatOutcome> {
  const doFetch = hooks.fetch ?? ((input: RequestInfo | URL, init?: RequestInit) => fetch(input, init));
  const now = hooks.now ?? (() => performance.now());
  const startedAt = now();
  const init = chatRequestInit(request);
  const response = await doFetch(`${request.baseUrl}${CHAT_PATH}`, hooks.signal ? { ...init, signal: hooks.signal } : init);
  if (!response.ok) throw new Error(await statusMessage(response));

  if (!request.stream) {
    const { text, tokens } = readWholeAnswer(await response.json());
    const elapsedMs = Math.round(now() - startedAt);
    return { text, count: tokens, elapsedMs, tokensPerSec: rate(tokens, elapsedMs) };
  }

  hooks.onStreamStart?.();
  let text = '';
  let count = 0;
  let firstAt = 0;
  const body = response.body;
  if (body) {
    const reader = body.getReader();
    const decoder = new TextDecoder();
    const lines = new StreamReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      for (const piece of lines.feed(decoder.decode(value, { stream: true }))) {
        const at = now();
        if (count === 0) firstAt = at;
        text += piece;
        count += 1;
        const sinceFirst = at - firstAt;
        const live = sinceFirst > LIVE_RATE_MIN_MS && count > 1 ? rate(count, sinceFirst) : undefined;
        hooks.onPiece?.(text, count, live);
      }
    }
  }
  const elapsedMs = Math.round(now() - startedAt);
  return { text, count, elapsedMs, tokensPerSec: rate(count, elapsedMs) };
}

/** GET /health: true for a 2xx answer, false for any other answer or a failed request. */
export async function pingHealth(baseUrl: string, doFetch: typeof fetch = (input, init) => fetch(input, init)): Promise<boolean> {
  try {
    const response = await doFetch(`${baseUrl}${HEALTH_PATH}`);
    return response.ok;
  } catch {
    return false;
  }
}
