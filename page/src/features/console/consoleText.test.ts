import { describe, expect, it } from 'vitest';
import { logFileName, logFileText } from './logDownload';
import { LOG_LAUNCHED, localTimeOfDay, makeLogEntry, nextId, statusLine } from './logEntry';
import type { LogEntry } from './logEntry';
import { rowTone } from './rowTone';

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
  ])('%j is %s', (text, tone) => {
    expect(rowTone(text)).toBe(tone);
  });
});

describe('status lines', () => {
  it.each([
    [{ state: 'stopped', exitCode: 0 }, 'system', '[SYSTEM] Process stopped (Exit code: 0)'],
    [{ state: 'stopped', exitCode: 134 }, 'system', '[SYSTEM] Process stopped (Exit code: 134)'],
    [{ state: 'stopped', exitCode: -1 }, 'system', '[SYSTEM] Process stopped (Exit code: -1)'],
    [{ state: 'stopped' }, 'system', '[SYSTEM] Process stopped (Exit code: unknown)'],
    [{ state: 'error', error: 'terminated by signal 9 (Killed)' }, 'stderr', '[ERROR] Process failed: terminated by signal 9 (Killed)'],
    [{ state: 'error' }, 'stderr', '[ERROR] Process failed: unknown error'],
  ] as const)('%j gives a %s line %j', (event, type, text) => {
    expect(statusLine(event)).toEqual({ type, text });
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
