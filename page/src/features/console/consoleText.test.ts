import { describe, expect, it } from 'vitest';
import { logFileName, logFileText } from './logDownload';
import { LOG_LAUNCHED, localTimeOfDay, makeLogEntry, nextId, serverEnd, statusLine } from './logEntry';
import type { LogEntry } from './logEntry';
import { rowTone } from './rowTone';
// Real standard error of llama-server: a build of August 2026 and b4748.
import b4748Log from './fixtures/b4748-startup-and-requests.stderr.log?raw';
import badOption from './fixtures/badopt-llama-server.stderr?raw';
import bareLast from './fixtures/flash-attn-bare-last.stderr?raw';
import bareThenOption from './fixtures/flash-attn-bare-then-option.stderr?raw';
import runKey from './fixtures/run-key.stderr?raw';
import second from './fixtures/second.stderr?raw';

/** The tone of every line of a real stderr capture, by tone. */
function tonesOf(capture: string): Record<string, string[]> {
  const out: Record<string, string[]> = {};
  for (const line of capture.split('\n').filter((l) => l !== '')) (out[rowTone(`${line}\n`)] ??= []).push(line);
  return out;
}

describe('row colours', () => {
  it.each([
    ['llama_model_load: ERROR: failed\n', 'error'],
    ['something Fatal: gone', 'error'],
    ['warning: x and fatal: y', 'error'],
    ['WARNING: low memory', 'warning'],
    ['warn: slow', 'warning'],
    ['main: ready', 'ready'],
    ['main: HTTP server listening on 8080', 'ready'],
    ['main: model loaded\n', 'ready'],
    ['Model Loaded', 'plain'],
    ['MAIN: READY', 'plain'],
    ['error without colon', 'plain'],
    ['', 'plain'],
    // The level letter of today's lines; a letter elsewhere in the line is no level.
    ["0.00.012.086 E srv         start: couldn't bind HTTP server socket\n", 'error'],
    ['0.00.011.782 W srv  llama_server: CORS is set to allow all origins\n', 'warning'],
    ['0.00.171.994 I srv  llama_server: listening on http://127.0.0.1:27420\n', 'ready'],
    ['0.00.016.211 I srv    load_model: loading model\n', 'plain'],
    ['E srv not a time first\n', 'plain'],
    // The page's own failure lines.
    ['[ERROR] Process failed (Exit code: 1)', 'error'],
    ['[SYSTEM] Process stopped (Exit code: 0)', 'plain'],
  ])('%j is %s', (text, tone) => {
    expect(rowTone(text)).toBe(tone);
  });

  it("colours today's server by its level letters and its ready lines", () => {
    const tones = tonesOf(runKey);
    expect(tones.ready).toEqual([
      '0.00.171.973 I srv  llama_server: model loaded',
      '0.00.171.994 I srv  llama_server: listening on http://127.0.0.1:27420',
    ]);
    expect(tones.warning).toHaveLength(5);
    expect(tones.warning!.every((line) => / W /.test(line))).toBe(true);
    expect(tones.error).toBeUndefined();
    // A busy port: the bind failure and the end it brings are errors, the CORS notice warnings.
    const busy = tonesOf(second);
    expect(busy.error).toEqual([
      "0.00.012.086 E srv         start: couldn't bind HTTP server socket, hostname: 127.0.0.1, port: 27420",
      '0.00.012.364 E srv  llama_server: exiting due to HTTP server error',
    ]);
    expect(busy.warning).toHaveLength(5);
  });

  it('colours the older build by its words and both of its listening lines', () => {
    const tones = tonesOf(b4748Log);
    expect(tones.ready).toEqual([
      'main: HTTP server is listening, hostname: 127.0.0.1, port: 18090, http threads: 7',
      'main: model loaded',
      'main: server is listening on http://127.0.0.1:18090 - starting the main loop',
    ]);
    expect(tones.error).toBeUndefined();
  });

  it.each([
    [badOption, 'error: invalid argument: --no-such-option'],
    [bareLast, 'error while handling argument "--flash-attn": expected value for argument'],
    [bareThenOption, 'error while handling argument "--flash-attn": error: unknown value for --flash-attn: \'-t\''],
  ])('shows a refused argument as an error: %#', (capture, first) => {
    expect(tonesOf(capture).error?.[0]).toBe(first);
  });
});

describe('status lines', () => {
  it.each([
    [{ state: 'stopped', exitCode: 0 }, 'system', '[SYSTEM] Process stopped (Exit code: 0)', false, 'exit code 0'],
    [{ state: 'stopped', exitCode: 134 }, 'stderr', '[ERROR] Process failed (Exit code: 134)', true, 'exit code 134'],
    [{ state: 'stopped', exitCode: -1 }, 'stderr', '[ERROR] Process failed (Exit code: -1)', true, 'exit code -1'],
    [{ state: 'stopped' }, 'system', '[SYSTEM] Process stopped (Exit code: unknown)', false, 'exit code unknown'],
    [
      { state: 'error', error: 'terminated by signal 9 (Killed)' },
      'stderr',
      '[ERROR] Process failed: terminated by signal 9 (Killed)',
      true,
      'terminated by signal 9 (Killed)',
    ],
    [{ state: 'error' }, 'stderr', '[ERROR] Process failed: unknown error', true, 'unknown error'],
  ] as const)('%j gives a %s line %j', (event, type, text, failed, detail) => {
    expect(statusLine(event)).toEqual({ type, text });
    expect(serverEnd(event)).toEqual({ failed, detail });
    expect(rowTone(text)).toBe(failed ? 'error' : 'plain');
  });

  it('names the launched executable and its process id', () => {
    expect(LOG_LAUNCHED('C:\\llama\\llama-server.exe', 4242)).toBe('[SYSTEM] Launched C:\\llama\\llama-server.exe (PID: 4242)');
    expect(LOG_LAUNCHED('/opt/\u202eexe.gguf', 7)).toBe('[SYSTEM] Launched \u2068/opt/⟨U+202E⟩exe.gguf\u2069 (PID: 7)');
  });
});

describe('entries', () => {
  it('get seven base-36 characters as id, never the same twice', () => {
    const ids = new Set<string>();
    for (let i = 0; i < 2000; i += 1) {
      const id = i % 2 ? nextId() : makeLogEntry('stdout', 'x\n').id;
      expect(id).toMatch(/^[0-9a-z]{7}$/);
      ids.add(id);
    }
    expect(ids.size).toBe(2000);
    const at = Date.UTC(2026, 0, 2, 3, 4, 5);
    expect(localTimeOfDay(at)).toBe(new Date(at).toLocaleTimeString());
  });
});

describe('the log file', () => {
  const entry = (type: LogEntry['type'], text: string, timestamp = '10:00:01'): LogEntry => ({ id: 'abcdefg', timestamp, type, text });

  it.each([
    ['one output line keeps its own line end', [entry('stdout', 'hello\n')], '[10:00:01] [STDOUT] hello\n'],
    [
      'output lines are followed by an empty line, page lines are not',
      [entry('system', '[SYSTEM] Launched x (PID: 1)'), entry('stderr', 'a\n'), entry('stdout', 'b\n'), entry('system', 'end')],
      '[10:00:01] [SYSTEM] [SYSTEM] Launched x (PID: 1)\n[10:00:01] [STDERR] a\n\n[10:00:01] [STDOUT] b\n\n[10:00:01] [SYSTEM] end',
    ],
    ['nothing', [], ''],
  ])('%s', (_label, entries, text) => {
    expect(logFileText(entries)).toBe(text);
  });

  it.each([
    ['2026-03-04T05:06:07.890Z', 'llama-server-log-2026-03-04T05-06-07.txt'],
    ['2026-12-31T23:59:59.999Z', 'llama-server-log-2026-12-31T23-59-59.txt'],
    ['0999-01-01T00:00:00.000Z', 'llama-server-log-0999-01-01T00-00-00.txt'],
  ])('at %s is named %s (UTC)', (iso, name) => {
    expect(logFileName(new Date(iso))).toBe(name);
  });
});
