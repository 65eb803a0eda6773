// Which model a chat names. A server started with one model serves it under any
// name, and the playground asks for "default". A router (a server started with
// --models-dir) serves the models of its folder by their ids and refuses any
// other name, so the playground asks it which it serves first.
import { activeModelName } from '../../model/clientValues';
import { MODEL_LIST_MAX_BYTES } from './answerLimits';
import { SERVER_SILENCE_MS, readBodyStart } from './bodyReader';
import { serverHeaders, statusMessage } from './chatRequest';
import { MODELS_PATH } from './endpoint';

export const NO_SERVED_MODEL = 'The server lists no model to chat with (GET /v1/models answered an empty list).';
export const MODEL_LIST_TOO_LARGE = `The server's model list is larger than ${MODEL_LIST_MAX_BYTES / (1024 * 1024)} MiB; the playground reads no more of it.`;
export const MODEL_LIST_UNREADABLE = 'The server answered GET /v1/models with something other than a model list.';

/** The model ids of a GET /v1/models answer (OpenAI's form: `data`, a list of objects with an `id`), in order. */
export function modelIds(answer: unknown): string[] | undefined {
  const data = typeof answer === 'object' && answer !== null ? (answer as { data?: unknown }).data : undefined;
  if (!Array.isArray(data)) return undefined;
  return data.flatMap((entry: unknown) => {
    const id = typeof entry === 'object' && entry !== null ? (entry as { id?: unknown }).id : undefined;
    return typeof id === 'string' && id !== '' ? [id] : [];
  });
}

/**
 * The model to ask for among the ids served: the chosen model's when it is
 * listed (by its path, its file name, or its file name without ".gguf", which
 * is how a router names the files of its folder), else the first.
 */
export function pickModel(ids: readonly string[], chosenPath: string): string | undefined {
  const name = activeModelName(chosenPath);
  if (name !== null) {
    const stem = name.replace(/\.gguf$/i, '');
    const listed = ids.find((id) => id === chosenPath || id === name || id === stem);
    if (listed !== undefined) return listed;
  }
  return ids[0];
}

export interface ServedModelHooks {
  fetch?: typeof fetch;
  signal?: AbortSignal;
  silenceMs?: number;
}

/** Asks the server for its models and picks one to chat with; throws with a readable message when it cannot. */
export async function servedModel(baseUrl: string, apiKey: string, chosenPath: string, hooks: ServedModelHooks = {}): Promise<string> {
  const doFetch = hooks.fetch ?? ((input: RequestInfo | URL, init?: RequestInit) => fetch(input, init));
  const silenceMs = hooks.silenceMs ?? SERVER_SILENCE_MS;
  const init: RequestInit = { headers: serverHeaders(apiKey) };
  const response = await doFetch(`${baseUrl}${MODELS_PATH}`, hooks.signal ? { ...init, signal: hooks.signal } : init);
  if (!response.ok) throw new Error(await statusMessage(response, silenceMs));
  const body = await readBodyStart(response, MODEL_LIST_MAX_BYTES, { silenceMs });
  if (body.cut) throw new Error(MODEL_LIST_TOO_LARGE);
  let answer: unknown;
  try {
    answer = JSON.parse(body.text);
  } catch {
    answer = undefined;
  }
  const ids = modelIds(answer);
  if (ids === undefined) throw new Error(MODEL_LIST_UNREADABLE);
  const model = pickModel(ids, chosenPath);
  if (model === undefined) throw new Error(NO_SERVED_MODEL);
  return model;
}
