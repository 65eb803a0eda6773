// The cURL and Python snippets, run as a user who pastes them would run them:
// every value must reach the server (or the openai package) exactly.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { AWKWARD } from '../../test/awkwardTexts';
import { buildSnippets } from './snippetTexts';

// Node's modules are loaded by name so the page's type check needs no Node typings.
interface SpawnResult {
  status: number | null;
  stdout: Uint8Array;
  stderr: Uint8Array;
  error?: Error;
}
interface ChildProcess {
  stderr: { on(event: 'data', cb: (chunk: Uint8Array) => void): void };
  on(event: 'exit', cb: (code: number | null) => void): void;
  kill(signal?: string): boolean;
}
const load = <T>(name: string): Promise<T> => import(/* @vite-ignore */ name) as Promise<T>;
const cp = await load<{
  spawnSync(cmd: string, args: string[], options: Record<string, unknown>): SpawnResult;
  spawn(cmd: string, args: string[], options: Record<string, unknown>): ChildProcess;
}>('node:child_process');
const fs = await load<{
  existsSync(path: string): boolean;
  mkdtempSync(prefix: string): string;
  mkdirSync(path: string, options?: Record<string, unknown>): void;
  writeFileSync(path: string, data: string): void;
  readFileSync(path: string): Uint8Array;
  rmSync(path: string, options: Record<string, unknown>): void;
}>('node:fs');
const os = await load<{ tmpdir(): string }>('node:os');
const env = (globalThis as unknown as { process: { env: Record<string, string | undefined> } }).process.env;

const utf8 = new TextDecoder('utf-8', { fatal: true });
/** The awkward texts that can stand in a file name or a key: no line breaks. */
const VALUES = AWKWARD.filter((text) => text !== '');
const MODEL_NAMES = ["Bob's model.gguf", 'a "quoted" $name `x`.gguf', 'semi;colon & ampersand!.gguf', 'tab\tand\\back.gguf'];

let dir = '';
beforeAll(() => {
  dir = fs.mkdtempSync(`${os.tmpdir()}/orvane-snippet-`);
});
afterAll(() => {
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

/** Feeds a text to an interactive bash, as a paste into a terminal does. */
function pasteIntoBash(text: string, extraEnv: Record<string, string> = {}): SpawnResult {
  const r = cp.spawnSync('bash', ['--norc', '--noprofile', '-i'], {
    input: `${text}\nexit\n`,
    timeout: 120_000,
    env: { ...env, HOME: '/nonexistent-home', PS1: '', PS2: '', ...extraEnv },
  });
  expect(r.error).toBeUndefined();
  return r;
}

describe('the cURL snippet pasted into bash', () => {
  it('hands curl the address, the key and the model exactly', () => {
    const cases = [
      ...VALUES.map((key, i) => ({ key, model: MODEL_NAMES[i % MODEL_NAMES.length] })),
      ...VALUES.map((model) => ({ key: 'sk-plain', model })),
    ];
    // A stand-in for curl that writes its arguments, one file per call.
    const record = `curl() { n=$((n+1)); printf '%s\\0' "$@" > "$ORVANE_ARGS_OUT.$n"; }\nn=0`;
    const snippets = cases.map(
      ({ key, model }) => buildSnippets({ serverHost: '127.0.0.1', serverPort: 8080, apiKey: key, activeModelName: model }).curl,
    );
    const out = `${dir}/curl-args`;
    pasteIntoBash([record, ...snippets].join('\n'), { ORVANE_ARGS_OUT: out });
    cases.forEach(({ key, model }, i) => {
      const text = utf8.decode(fs.readFileSync(`${out}.${i + 1}`));
      const args = text.slice(0, -1).split('\0');
      expect(args.slice(0, 6)).toEqual([
        'http://127.0.0.1:8080/v1/chat/completions',
        '-H',
        'Content-Type: application/json',
        '-H',
        `Authorization: Bearer ${key}`,
        '-d',
      ]);
      expect(JSON.parse(args[6])).toEqual({ model, messages: [{ role: 'user', content: 'Hello!' }], temperature: 0.7 });
      expect(args).toHaveLength(7);
    });
  }, 150_000);
});

const standin = env.ORVANE_STANDIN ?? '';
const curlFound = !cp.spawnSync('curl', ['--version'], { stdio: 'ignore' }).error;
const standinReason =
  standin === '' || !fs.existsSync(standin)
    ? 'set ORVANE_STANDIN to the built stand-in server'
    : !curlFound
      ? 'curl is not installed'
      : null;

describe.skipIf(standinReason !== null)(
  `the cURL snippet against the stand-in server${standinReason ? ` (skipped: ${standinReason})` : ''}`,
  () => {
    const KEY = `pa$$word 'it's' "q" \`$(x)\` !h \\ end`;
    let server: ChildProcess | undefined;
    let port = 0;

    beforeAll(async () => {
      const child = cp.spawn(standin, ['--host', '127.0.0.1', '--port', '0', '--api-key', KEY, '--token-ms', '1'], {
        stdio: ['ignore', 'ignore', 'pipe'],
      });
      server = child;
      let log = '';
      port = await new Promise<number>((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`the stand-in did not start listening:\n${log}`)), 60_000);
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
    }, 90_000);
    afterAll(() => {
      server?.kill('SIGKILL');
    });

    it('is answered with the awkward key, and refused with another', () => {
      const run = (apiKey: string, model: string) =>
        utf8.decode(
          pasteIntoBash(buildSnippets({ serverHost: '0.0.0.0', serverPort: port, apiKey, activeModelName: model }).curl + ' -sS').stdout,
        );
      // "-sS" after the snippet's last line keeps curl's progress meter out of the answer.
      expect(run(KEY, "Bob's model.gguf")).toContain('"content":"Hello from the stand-in server."');
      expect(run('pa5992word', "Bob's model.gguf")).toContain('Invalid API Key');
    }, 150_000);
  },
);

const pythonFound = !cp.spawnSync('python3', ['--version'], { stdio: 'ignore' }).error;

describe.skipIf(!pythonFound)(`the Python snippet under python3${pythonFound ? '' : ' (skipped: python3 is not installed)'}`, () => {
  // A stand-in for the openai package that records what the snippet hands it.
  const STUB = `seen = {}
class _Completions:
    def create(self, **kwargs):
        seen["create"] = kwargs
        return []
class _Chat:
    def __init__(self):
        self.completions = _Completions()
class OpenAI:
    def __init__(self, **kwargs):
        seen["client"] = kwargs
        self.chat = _Chat()
`;
  // Runs every snippet file named on the command line in one interpreter (each
  // in a fresh namespace) and writes what each handed the package.
  const DRIVER = `import json, os, sys
import openai
results = []
for path in sys.argv[1:]:
    openai.seen.clear()
    with open(path, encoding="utf-8") as f:
        exec(compile(f.read(), path, "exec"), {"__name__": "__main__"})
    results.append(dict(openai.seen))
with open(os.environ["ORVANE_OUT"], "w", encoding="utf-8") as f:
    json.dump(results, f)
`;

  it('hands the package the address, the key and the model exactly', () => {
    fs.mkdirSync(`${dir}/stub/openai`, { recursive: true });
    fs.writeFileSync(`${dir}/stub/openai/__init__.py`, STUB);
    fs.writeFileSync(`${dir}/driver.py`, DRIVER);
    const cases = [
      ...VALUES.map((key, i) => ({ host: '127.0.0.1', key, model: MODEL_NAMES[i % MODEL_NAMES.length] })),
      ...VALUES.map((model) => ({ host: 'localhost', key: 'sk-plain', model })),
      { host: 'h"o\\st', key: 'line\nbreak', model: 'lone \ud800 surrogate' },
    ];
    const scripts = cases.map(({ host, key, model }, i) => {
      const script = `${dir}/snippet-${i}.py`;
      fs.writeFileSync(script, buildSnippets({ serverHost: host, serverPort: 8080, apiKey: key, activeModelName: model }).python);
      return script;
    });
    const out = `${dir}/seen.json`;
    const r = cp.spawnSync('python3', [`${dir}/driver.py`, ...scripts], {
      timeout: 120_000,
      env: { ...env, PYTHONPATH: `${dir}/stub`, ORVANE_OUT: out, PYTHONIOENCODING: 'utf-8' },
    });
    expect(utf8.decode(r.stderr)).toBe('');
    expect(r.status).toBe(0);
    expect(utf8.decode(r.stdout)).toBe('\n'.repeat(cases.length));
    const seen = JSON.parse(utf8.decode(fs.readFileSync(out))) as { client: unknown; create: unknown }[];
    cases.forEach(({ host, key, model }, i) => {
      expect(seen[i].client).toEqual({ base_url: `http://${host}:8080/v1`, api_key: key });
      expect(seen[i].create).toMatchObject({ model, temperature: 0.7, stream: true });
    });
  }, 150_000);
});
