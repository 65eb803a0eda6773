// The copied command line, pasted into a shell, must give the server exactly
// the arguments of the list; plain texts keep the form the preview shows.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { ScriptBuildError } from '../../export/quoting';
import { AWKWARD, MULTILINE } from '../../test/awkwardTexts';
import { copyCommandLine, formatCommandLine } from './formatCommandLine';

// Node's modules are loaded by name so the page's type check needs no Node typings.
interface SpawnResult {
  status: number | null;
  stdout: Uint8Array;
  stderr: Uint8Array;
  error?: Error;
}
const load = <T>(name: string): Promise<T> => import(/* @vite-ignore */ name) as Promise<T>;
const cp = await load<{ spawnSync(cmd: string, args: string[], options: Record<string, unknown>): SpawnResult }>('node:child_process');
const fs = await load<{
  mkdtempSync(prefix: string): string;
  mkdirSync(path: string, options?: Record<string, unknown>): void;
  writeFileSync(path: string, data: string, options?: Record<string, unknown>): void;
  readFileSync(path: string): Uint8Array;
  rmSync(path: string, options: Record<string, unknown>): void;
}>('node:fs');
const os = await load<{ tmpdir(): string }>('node:os');
const env = (globalThis as unknown as { process: { env: Record<string, string | undefined> } }).process.env;

describe('copyCommandLine keeps the display form of plain texts', () => {
  it.each([
    ['', []],
    ['', ['--ctx-size', '8192', '--host', '0.0.0.0', '--temp', '0.7', '--seed', '-1']],
    ['/opt/llama/llama-server', ['--model', '/m/My Models/a b.gguf', '--alias', 'x,y+z=1']],
    ['/opt/my tools/llama-server', ['--port', '8080']],
  ])('%j %j', (binary, args) => {
    expect(copyCommandLine(binary, args, 'posix')).toBe(formatCommandLine(binary, args));
    expect(copyCommandLine(binary, args, 'windows')).toBe(formatCommandLine(binary, args));
  });

  it('keeps Windows paths plain for the Windows interpreter', () => {
    const args = ['--model', 'D:\\My Models\\a.gguf'];
    const binary = 'C:\\Program Files\\llama\\llama-server.exe';
    expect(copyCommandLine(binary, args, 'windows')).toBe(formatCommandLine(binary, args));
  });
});

describe('copyCommandLine quotes every other text for the host', () => {
  it.each([
    ['posix', 'x', ['--alias', 'say "hi"'], `x --alias 'say "hi"'`],
    ['posix', 'x', ['--alias', "it's", '--v', ''], `x --alias 'it'\\''s' --v ''`],
    ['posix', 'x', ['--v', 'tab\there', '--w', "l1\nit's!\x01\\"], "x --v $'tab\\there' --w $'l1\\nit\\047s\\041\\001\\\\'"],
    ['posix', '"C:\\My Tools\\llama-server.exe"', [], `'"C:\\My Tools\\llama-server.exe"'`],
    ['posix', 'A=1', [], "'A=1'"],
    ['windows', 'x', ['--alias', 'say "hi"', '--v', ''], 'x --alias ^"say \\^"hi\\^"^" --v ""'],
    ['windows', 'x', ['--v', 'a&b', '--w', '100%'], 'x --v "a&b" --w ^"100%^"'],
    ['windows', 'x', ['--v', 'C:\\path\\ with trailing\\'], 'x --v "C:\\path\\ with trailing\\\\"'],
  ] as const)('%s: %j %j', (host, binary, args, expected) => {
    expect(copyCommandLine(binary, args, host)).toBe(expected);
  });

  it.each([
    ['x', ['--v', 'two\nlines'], /line break/],
    ['C:\\a"b.exe', [], /double quote/],
    ['C:\\100%\\llama-server.exe', [], /"%", which the command prompt would read as a variable/],
    ['x', ['--v', 'nul\0'], /NUL/],
    ['x', ['--v', 'y'.repeat(9000)], /at most 8191/],
  ])('refuses what the Windows interpreter cannot carry: %j', (binary, args, reason) => {
    expect(() => copyCommandLine(binary, args, 'windows')).toThrow(ScriptBuildError);
    expect(() => copyCommandLine(binary, args, 'windows')).toThrow(reason);
  });
});

describe('the copied line pasted into bash', () => {
  const utf8 = new TextDecoder('utf-8', { fatal: true });
  let dir = '';
  beforeAll(() => {
    dir = fs.mkdtempSync(`${os.tmpdir()}/orvane-copy-`);
  });
  afterAll(() => {
    if (dir) fs.rmSync(dir, { recursive: true, force: true });
  });

  function standIn(folder: string): string {
    fs.mkdirSync(folder, { recursive: true });
    const path = `${folder}/print-args`;
    fs.writeFileSync(path, '#!/bin/sh\nprintf \'%s\\0\' "$@" > "$ORVANE_ARGS_OUT"\n', { mode: 0o755 });
    return path;
  }

  /** Feeds the line to an interactive bash, as a paste into a terminal does, and reads the arguments back. */
  function paste(line: string): string[] {
    const out = `${dir}/args.bin`;
    fs.rmSync(out, { force: true });
    const r = cp.spawnSync('bash', ['--norc', '--noprofile', '-i'], {
      input: `${line}\nexit\n`,
      timeout: 120_000,
      env: { ...env, ORVANE_ARGS_OUT: out, HOME: '/nonexistent-home', PS1: '', PS2: '' },
    });
    expect(r.error).toBeUndefined();
    const text = utf8.decode(fs.readFileSync(out));
    expect(text.endsWith('\0')).toBe(true);
    return text.slice(0, -1).split('\0');
  }

  it('gives every awkward text as exactly one argument', () => {
    const exe = standIn(`${dir}/plain`);
    const args = [...AWKWARD, ...MULTILINE];
    expect(paste(copyCommandLine(exe, args, 'posix'))).toEqual(args);
  });

  it('runs an executable whose path holds a blank or shell characters', () => {
    for (const folder of [`${dir}/with blank`, `${dir}/bin $HOME 'q' & "x" ĉ`]) {
      const exe = standIn(folder);
      expect(paste(copyCommandLine(exe, ['--ctx-size', '8192', '$HOME'], 'posix'))).toEqual(['--ctx-size', '8192', '$HOME']);
    }
  });
});
