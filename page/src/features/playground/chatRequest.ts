import { isBlankText } from '../../lib/text';
import {
  ANSWER_MAX_CHARS,
  ELLIPSIS,
  ERROR_BODY_MAX_BYTES,
  ERROR_REASON_MAX_CHARS,
  WHOLE_ANSWER_MAX_BYTES,
  WHOLE_ANSWER_UNREADABLE,
  keepStart,
} from './answerLimits';
import { ChunkReader, SERVER_SILENCE_MS, readBodyStart } from './bodyReader';
import { CHAT_PATH, HEALTH_PATH } from './endpoint';
import { jsonTextAt } from './partialJson';
import { StreamReader } from './streamReader';

export type ChatRole = 'system' | 'user' | 'assistant';

/** One message as the server receives it. */
export interface ChatTurn {
  role: ChatRole;
  content: string;
}

/** The model a request names when the server serves one model only. */
export const DEFAULT_MODEL = 'default';

export interface ChatRequest {
  /** The server's base address, e.g. "http://127.0.0.1:8080". */
  baseUrl: string;
  /** Sent as "Bearer KEY" when not empty. */
  apiKey: string;
  /** The model asked for; "default" when not given. */
  model?: string;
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
  /** Whether the answer went on beyond what is kept of it. */
  cut: boolean;
}

export interface ChatHooks {
  fetch?: typeof fetch;
  /** A clock in milliseconds. */
  now?: () => number;
  /** Aborting it ends the request (the server stops generating an answer nobody reads). */
  signal?: AbortSignal;
  /** How long the answer's body may stay silent; SERVER_SILENCE_MS when not given. */
  silenceMs?: number;
  /** A streamed answer is about to be read (its empty message can be shown). */
  onStreamStart?: () => void;
  /**
   * More pieces arrived: the text so far, the piece count, and the live speed
   * when it is (re)computed — undefined leaves the speed shown before unchanged.
   * Called once for the pieces that arrive together, with what the last of them made.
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

/** The headers of a request to the server: the API key as a bearer token when there is one. */
export function serverHeaders(apiKey: string, json = false): Record<string, string> {
  const headers: Record<string, string> = json ? { 'Content-Type': 'application/json' } : {};
  if (apiKey !== '') headers.Authorization = `Bearer ${apiKey}`;
  return headers;
}

export function chatRequestInit(request: ChatRequest): RequestInit {
  return {
    method: 'POST',
    headers: serverHeaders(request.apiKey, true),
    body: JSON.stringify({
      model: request.model ?? DEFAULT_MODEL,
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
 * 503 with "Loading model" while the model loads). Only the start of the body
 * is read; a long reason is cut with an ellipsis.
 */
export async function statusMessage(response: Response, silenceMs: number = SERVER_SILENCE_MS): Promise<string> {
  const status = `Server returned HTTP ${response.status}: ${response.statusText}`;
  let reason: string | undefined;
  try {
    const body = await readBodyStart(response, ERROR_BODY_MAX_BYTES, { silenceMs });
    const found = jsonTextAt(body.text, ['error', 'message']);
    if (found && !isBlankText(found.value)) {
      const kept = keepStart(found.value, ERROR_REASON_MAX_CHARS);
      reason = kept.length < found.value.length || found.cut ? kept + ELLIPSIS : kept;
    }
  } catch {
    reason = undefined;
  }
  return reason === undefined ? status : `${status} — ${reason}`;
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
 * A whole answer read from at most WHOLE_ANSWER_MAX_BYTES of its body. A body
 * beyond that is not read on: its answer text is taken from the start that was
 * read, as far as it goes.
 */
async function readWhole(response: Response, silenceMs: number): Promise<{ text: string; tokens: number; cut: boolean }> {
  const body = await readBodyStart(response, WHOLE_ANSWER_MAX_BYTES, { silenceMs });
  if (!body.cut) {
    const { text, tokens } = readWholeAnswer(JSON.parse(body.text));
    return { text: keepStart(text, ANSWER_MAX_CHARS), tokens, cut: text.length > ANSWER_MAX_CHARS };
  }
  const found = jsonTextAt(body.text, ['choices', 0, 'message', 'content']);
  if (found === undefined) throw new Error(WHOLE_ANSWER_UNREADABLE);
  const text = found.value === '' ? NO_RESPONSE_CONTENT : keepStart(found.value, ANSWER_MAX_CHARS);
  return { text, tokens: text.split(' ').length, cut: found.cut || text.length < found.value.length };
}

/**
 * Sends one chat request and reads its answer, streamed or whole. Throws with
 * a readable message when the request cannot be made, the status is not 2xx,
 * the body breaks off or stays silent too long, or a whole answer is not JSON.
 * At most ANSWER_MAX_CHARS of the answer are kept: reading stops there, and
 * the outcome says it was cut.
 */
export async function requestChat(request: ChatRequest, hooks: ChatHooks = {}): Promise<ChatOutcome> {
  const doFetch = hooks.fetch ?? ((input: RequestInfo | URL, init?: RequestInit) => fetch(input, init));
  const now = hooks.now ?? (() => performance.now());
  const silenceMs = hooks.silenceMs ?? SERVER_SILENCE_MS;
  const startedAt = now();
  const init = chatRequestInit(request);
  const response = await doFetch(`${request.baseUrl}${CHAT_PATH}`, hooks.signal ? { ...init, signal: hooks.signal } : init);
  if (!response.ok) throw new Error(await statusMessage(response, silenceMs));

  if (!request.stream) {
    const { text, tokens, cut } = await readWhole(response, silenceMs);
    const elapsedMs = Math.round(now() - startedAt);
    return { text, count: tokens, elapsedMs, tokensPerSec: rate(tokens, elapsedMs), cut };
  }

  hooks.onStreamStart?.();
  let text = '';
  let count = 0;
  let firstAt = 0;
  let cut = false;
  if (response.body) {
    const chunks = new ChunkReader(response.body, { silenceMs });
    const decoder = new TextDecoder();
    const lines = new StreamReader();
    while (!cut) {
      const chunk = await chunks.next();
      if (chunk === null) break;
      const before = count;
      let live: number | undefined;
      for (const whole of lines.feed(decoder.decode(chunk, { stream: true }))) {
        const piece = keepStart(whole, ANSWER_MAX_CHARS - text.length);
        cut = piece.length < whole.length;
        if (piece !== '') {
          const at = now();
          if (count === 0) firstAt = at;
          text += piece;
          count += 1;
          const sinceFirst = at - firstAt;
          if (sinceFirst > LIVE_RATE_MIN_MS && count > 1) live = rate(count, sinceFirst);
        }
        if (cut) break;
      }
      if (count > before) hooks.onPiece?.(text, count, live);
      cut ||= lines.overlong;
    }
    if (cut) chunks.stop();
  }
  const elapsedMs = Math.round(now() - startedAt);
  return { text, count, elapsedMs, tokensPerSec: rate(count, elapsedMs), cut };
}

/** GET /health: true for a 2xx answer, false for any other answer or a failed request. */
export async function pingHealth(baseUrl: string, doFetch: typeof fetch = (input, init) => fetch(input, init)): Promise<boolean> {
  try {
    const response = await doFetch(`${baseUrl}${HEALTH_PATH}`);
    // Only the status is read; the body is refused, whatever its size.
    response.body?.cancel().catch(() => undefined);
    return response.ok;
  } catch {
    return false;
  }
}
