import { describe, expect, it } from 'vitest';
import recordedModels from './fixtures/models-with-key.http?raw';
import { chatRequestInit } from './chatRequest';
import { MODEL_LIST_TOO_LARGE, MODEL_LIST_UNREADABLE, NO_SERVED_MODEL, modelIds, pickModel, servedModel } from './servedModel';

/** The body of a recorded HTTP answer (after its blank line). */
const bodyOf = (http: string) => http.slice(http.indexOf('\r\n\r\n') >= 0 ? http.indexOf('\r\n\r\n') + 4 : http.indexOf('\n\n') + 2);

// A router lists its folder's files by name without ".gguf" (what today's server answers with --models-dir).
const ROUTER_LIST = { object: 'list', data: [{ id: 'tiny', object: 'model' }, { id: 'Qwen3-8B-Q4_K_M', object: 'model' }, { id: 42 }] };

describe('the model a router is asked for', () => {
  it('reads the ids of a recorded model list', () => {
    expect(modelIds(JSON.parse(bodyOf(recordedModels)))).toEqual(['/home/user/Models/tiny.gguf']);
    expect(modelIds(ROUTER_LIST)).toEqual(['tiny', 'Qwen3-8B-Q4_K_M']);
    expect(modelIds({ models: [] })).toBeUndefined();
  });

  it.each([
    ['the chosen file, listed by name without .gguf', '/m/Qwen3-8B-Q4_K_M.GGUF', 'Qwen3-8B-Q4_K_M'],
    ['the chosen file, listed by name', 'C:\\models\\tiny', 'tiny'],
    ['a chosen file not listed: the first', '/m/other.gguf', 'tiny'],
    ['no chosen file: the first', '', 'tiny'],
  ])('%s', (_label, chosen, expected) => {
    expect(pickModel(modelIds(ROUTER_LIST)!, chosen)).toBe(expected);
  });

  it('names a model served by its path', () => {
    const ids = modelIds(JSON.parse(bodyOf(recordedModels)))!;
    expect(pickModel(ids, '/home/user/Models/tiny.gguf')).toBe('/home/user/Models/tiny.gguf');
  });

  it('is asked of the server with the key, and named in the chat', async () => {
    const calls: { url: string; init?: RequestInit }[] = [];
    const fetcher = (async (url: RequestInfo | URL, init?: RequestInit) => {
      calls.push({ url: String(url), init });
      return new Response(JSON.stringify(ROUTER_LIST));
    }) as typeof fetch;
    const model = await servedModel('http://127.0.0.1:9000', 'sk-1', '/m/Qwen3-8B-Q4_K_M.gguf', { fetch: fetcher });
    expect(model).toBe('Qwen3-8B-Q4_K_M');
    expect(calls).toEqual([{ url: 'http://127.0.0.1:9000/v1/models', init: { headers: { Authorization: 'Bearer sk-1' } } }]);
    const body = JSON.parse(
      String(chatRequestInit({ baseUrl: '', apiKey: '', model, messages: [], temperature: 0.7, maxTokens: 8, stream: true }).body),
    ) as { model: string };
    expect(body.model).toBe('Qwen3-8B-Q4_K_M');
  });

  it.each([
    ['an empty list', () => new Response('{"object":"list","data":[]}'), NO_SERVED_MODEL],
    ['another answer', () => new Response('{"status":"ok"}'), MODEL_LIST_UNREADABLE],
    [
      'a refusal',
      () => new Response('{"error":{"message":"Invalid API Key"}}', { status: 401, statusText: 'Unauthorized' }),
      'Server returned HTTP 401: Unauthorized — Invalid API Key',
    ],
    ['a list beyond its bound', () => new Response(`{"data":[${'{"id":"m"},'.repeat(400_000)}{"id":"last"}]}`), MODEL_LIST_TOO_LARGE],
  ])('fails clearly on %s', async (_label, answer, message) => {
    const fetcher = (async () => answer()) as typeof fetch;
    await expect(servedModel('http://h:1', '', '', { fetch: fetcher })).rejects.toThrow(message);
  });
});
