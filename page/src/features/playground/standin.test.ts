// The playground's requests against the stand-in server, a real process
// speaking llama-server's HTTP interface. The binary is named by the
// environment variable ORVANE_STANDIN (make test sets it).
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { pingHealth, requestChat } from './chatRequest';
import type { ChatRequest } from './chatRequest';
import { clientEndpoint } from './endpoint';
import { ANSWER_MAX_CHARS, ERROR_REASON_MAX_CHARS } from './answerLimits';
import { SERVER_STOPPED_ANSWERING } from './bodyReader';

// Node's modules are loaded by name so the page's type check needs no Node typings.
interface ChildProcess {
  stderr: { on(event: 'data', cb: (chunk: Uint8Array) => void): void };
  on(event: 'exit', cb: (code: number | null) => void): void;
  kill(signal?: string): boolean;
  exitCode: number | null;
}
interface ChildProcessModule {
  spawn(cmd: string, args: string[], options: Record<string, unknown>): ChildProcess;
}
const load = <T>(name: string): Promise<T> => import(/* @vite-ignore */ name) as Promise<T>;
const env = (globalThis as unknown as { process: { env: Record<string, string | undefined> } }).process.env;
const fs = await load<{ existsSync(path: string): boolean }>('node:fs');

const standin = env.ORVANE_STANDIN ?? '';
const found = standin !== '' && fs.existsSync(standin);
if (!found) {
  console.warn(
    `Skipping the stand-in server tests: set ORVANE_STANDIN to the built stand-in ` +
      `(build-*/tests/fixtures/standin_server)${standin ? `; nothing found at ${standin}` : ''}.`,
  );
}

const API_KEY = 'sk-orvane-test';
/** The pieces the stand-in streams for every answer. */
const STANDIN_REPLY = ['Hello', ' from', ' the', ' stand', '-in', ' server', '.'];

let server: ChildProcess | undefined;
let baseUrl = '';

/** Starts the stand-in on a free port and waits for the port it names on standard error. */
async function startStandin(): Promise<void> {
  const cp = await load<ChildProcessModule>('node:child_process');
  const child = cp.spawn(standin, ['--host', '127.0.0.1', '--port', '0', '--api-key', API_KEY, '--token-ms', '2'], {
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  server = child;
  let log = '';
  const port = await new Promise<number>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the stand-in did not start listening:\n${log}`)), 30_000);
    child.stderr.on('data', (chunk) => {
      log += new TextDecoder().decode(chunk);
      const match = /HTTP server is listening, hostname: [^,]+, port: (\d+)/.exec(log);
      if (match) {
        clearTimeout(timer);
        resolve(Number(match[1]));
      }
    });
    child.on('exit', (code) => reject(new Error(`the stand-in ended with ${code}:\n${log}`)));
  });
  baseUrl = clientEndpoint('0.0.0.0', port);
  for (let tries = 0; !(await pingHealth(baseUrl)); tries += 1) {
    if (tries > 300) throw new Error('the stand-in never reported itself healthy');
    await new Promise((r) => setTimeout(r, 100));
  }
}

const request = (over: Partial<ChatRequest> = {}): ChatRequest => ({
  baseUrl,
  apiKey: API_KEY,
  messages: [
    { role: 'system', content: 'You are a test.' },
    { role: 'user', content: 'Say hello.' },
  ],
  temperature: 0.7,
  maxTokens: 1024,
  stream: true,
  ...over,
});

describe.skipIf(!found)('the playground against the stand-in server', () => {
  beforeAll(startStandin, 60_000);
  afterAll(() => {
    server?.kill('SIGKILL');
  });

  it('streams an answer whose text is the joined pieces', async () => {
    const seen: string[] = [];
    const outcome = await requestChat(request(), { onPiece: (text) => seen.push(text) });
    expect(outcome.text).toBe(STANDIN_REPLY.join(''));
    expect(outcome.count).toBe(STANDIN_REPLY.length);
    // Pieces that arrive together are shown together: each text shown is a longer start of the answer.
    expect(seen.at(-1)).toBe(STANDIN_REPLY.join(''));
    seen.forEach((text, i) => expect(text.startsWith(seen[i - 1] ?? '') && text.length > (seen[i - 1]?.length ?? 0)).toBe(true));
    expect(outcome.elapsedMs).toBeGreaterThan(0);
  }, 30_000);

  it('reads a whole answer with its token count', async () => {
    const outcome = await requestChat(request({ stream: false, maxTokens: 3 }));
    expect(outcome.text).toBe(STANDIN_REPLY.slice(0, 3).join(''));
    expect(outcome.count).toBe(3);
  }, 30_000);

  it.each([
    ['no key', ''],
    ['a wrong key', 'sk-wrong'],
  ])(
    'refuses a request with %s',
    async (_label, apiKey) => {
      await expect(requestChat(request({ apiKey }))).rejects.toThrow('Server returned HTTP 401: Unauthorized');
    },
    30_000,
  );

  const hostile = (switches: string): ChatRequest['messages'] => [{ role: 'user', content: `standin: ${switches}` }];

  it.each([
    ['streamed', true],
    ['whole', false],
  ])(
    'keeps the start of a %s answer of 10 MiB, and says it was cut',
    async (_label, stream) => {
      const outcome = await requestChat(request({ stream, messages: hostile('--answer-bytes 10485760 --piece-bytes 4096') }));
      expect(outcome.cut).toBe(true);
      expect(outcome.text).toHaveLength(ANSWER_MAX_CHARS);
      expect(outcome.text.startsWith('The quick brown fox')).toBe(true);
    },
    60_000,
  );

  it('quotes the start of a 10 MiB error message', async () => {
    await expect(requestChat(request({ messages: hostile('--error-bytes 10485760') }))).rejects.toThrow(
      new RegExp(`^Server returned HTTP 500: Internal Server Error — The quick brown fox.{${ERROR_REASON_MAX_CHARS - 19}}…$`, 's'),
    );
  }, 60_000);

  it('gives up on an answer that stops after its headers and a piece', async () => {
    const shown: string[] = [];
    const asked = requestChat(request({ messages: hostile('--stall-after 1 --piece-bytes 5') }), {
      silenceMs: 1000,
      onPiece: (text) => shown.push(text),
    });
    await expect(asked).rejects.toThrow(SERVER_STOPPED_ANSWERING(1000));
    expect(shown).toEqual(['The q']);
  }, 60_000);

  it('finds the server healthy, and a closed port unreachable', async () => {
    expect(await pingHealth(baseUrl)).toBe(true);
    expect(await pingHealth(clientEndpoint('127.0.0.1', 1))).toBe(false);
  }, 30_000);
});
