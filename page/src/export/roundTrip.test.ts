// Runs exported launcher scripts with a stand-in for the server that reports
// the arguments it received, and checks that every text arrives whole and unchanged.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DEFAULT_FLAGS } from '../catalogue';
import { buildExport, launchScript } from './buildExport';
import { AWKWARD, MULTILINE } from '../test/awkwardTexts';

// Node's modules are loaded by name so the page's type check needs no Node typings.
interface SpawnResult {
  status: number | null;
  stdout: Uint8Array;
  stderr: Uint8Array;
  error?: Error;
}
interface ChildProcessModule {
  spawnSync(cmd: string, args: string[], options: Record<string, unknown>): SpawnResult;
}
interface FsModule {
  mkdtempSync(prefix: string): string;
  mkdirSync(path: string, options?: Record<string, unknown>): void;
  writeFileSync(path: string, data: string | Uint8Array, options?: Record<string, unknown>): void;
  readFileSync(path: string): Uint8Array;
  rmSync(path: string, options: Record<string, unknown>): void;
}
const load = <T>(name: string): Promise<T> => import(/* @vite-ignore */ name) as Promise<T>;
const cp = await load<ChildProcessModule>('node:child_process');
const fs = await load<FsModule>('node:fs');
const os = await load<{ tmpdir(): string }>('node:os');
const env = (globalThis as unknown as { process: { env: Record<string, string | undefined> } }).process.env;

const utf8 = new TextDecoder('utf-8', { fatal: true });

function run(cmd: string, args: string[], options: Record<string, unknown> = {}): SpawnResult {
  return cp.spawnSync(cmd, args, { timeout: 180_000, ...options });
}

function works(cmd: string, args: string[]): boolean {
  const r = run(cmd, args, { stdio: 'ignore', timeout: 120_000 });
  return !r.error && r.status === 0;
}

function splitNul(bytes: Uint8Array): string[] {
  const text = utf8.decode(bytes);
  expect(text.endsWith('\0')).toBe(true);
  return text.slice(0, -1).split('\0');
}

let dir = '';
beforeAll(() => {
  dir = fs.mkdtempSync(`${os.tmpdir()}/orvane-export-`);
});
afterAll(() => {
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

describe('exported shell script under bash', () => {
  function standIn(folder: string): string {
    fs.mkdirSync(folder, { recursive: true });
    const path = `${folder}/print-args`;
    fs.writeFileSync(path, '#!/bin/sh\nprintf \'%s\\0\' "$@" > "$ORVANE_ARGS_OUT"\n', { mode: 0o755 });
    return path;
  }

  function runSh(script: string): string[] {
    const scriptPath = `${dir}/run_orvane.sh`;
    const out = `${dir}/args.bin`;
    fs.writeFileSync(scriptPath, script);
    const r = run('bash', [scriptPath], { env: { ...env, ORVANE_ARGS_OUT: out, HOME: '/nonexistent-home' } });
    expect(utf8.decode(r.stderr)).toBe('');
    expect(r.status).toBe(0);
    expect(utf8.decode(r.stdout)).toBe('Starting llama.cpp...\n');
    return splitNul(fs.readFileSync(out));
  }

  it('passes every awkward text as exactly one argument', () => {
    const exe = standIn(`${dir}/plain`);
    const args = [...AWKWARD, ...MULTILINE];
    expect(runSh(launchScript('sh', exe, args))).toEqual(args);
  });

  it('runs an executable whose path holds shell characters', () => {
    const exe = standIn(`${dir}/bin $HOME 'q' & "x" ĉ`);
    expect(runSh(launchScript('sh', exe, ['--ctx-size', '8192', '$HOME']))).toEqual(['--ctx-size', '8192', '$HOME']);
  });

  it('carries a whole exported value model', () => {
    const exe = standIn(`${dir}/model`);
    const content = buildExport(
      'sh',
      {
        binaryPath: exe,
        flags: DEFAULT_FLAGS,
        flagValues: { model: '/m/My "best" model $1.gguf', api_key: "k'&`x`", temp: 0.05, seed: -1 },
        enabledFlags: { model: true, api_key: true, temp: true, seed: true },
      },
      new Date(),
    ).content;
    expect(runSh(content)).toEqual(['--model', '/m/My "best" model $1.gguf', '--api-key', "k'&`x`", '--temp', '0.05', '--seed', '-1']);
  });
});

const pwsh = ['pwsh', 'powershell'].find((name) => works(name, ['-NoProfile', '-Command', 'exit 0']));

describe.skipIf(!pwsh)(`exported PowerShell script${pwsh ? '' : ' (skipped: neither pwsh nor powershell is installed)'}`, () => {
  it('passes every awkward text as exactly one argument', () => {
    const folder = `${dir}/ps`;
    fs.mkdirSync(folder, { recursive: true });
    const exe = `${folder}/print-args`;
    fs.writeFileSync(exe, '#!/bin/sh\nprintf \'%s\\0\' "$@" > "$ORVANE_ARGS_OUT"\n', { mode: 0o755 });
    const args = [...AWKWARD, ...MULTILINE];
    const scriptPath = `${folder}/run_orvane.ps1`;
    fs.writeFileSync(scriptPath, launchScript('ps1', exe, args));
    const out = `${folder}/args.bin`;
    const r = run(pwsh!, ['-NoProfile', '-NonInteractive', '-File', scriptPath], { env: { ...env, ORVANE_ARGS_OUT: out } });
    expect(utf8.decode(r.stderr)).toBe('');
    expect(r.status).toBe(0);
    expect(splitNul(fs.readFileSync(out))).toEqual(args);
  });
});

// A Windows program that writes its arguments, as the C runtime splits them,
// NUL-separated in UTF-8 to the file named by ORVANE_ARGS_OUT.
const PRINT_ARGS_C = `
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
int wmain(int argc, wchar_t **argv) {
  FILE *out = _wfopen(_wgetenv(L"ORVANE_ARGS_OUT"), L"wb");
  if (!out) return 2;
  for (int i = 1; i < argc; i++) {
    char buf[65536];
    int n = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, buf, sizeof buf, NULL, NULL);
    if (n <= 0) return 3;
    fwrite(buf, 1, (size_t)n, out);
  }
  fclose(out);
  return 0;
}
`;

const MINGW = 'x86_64-w64-mingw32-gcc';
const wineEnv = { ...env, WINEDEBUG: '-all' };
function windowsBatchReason(): string | null {
  if (!works(MINGW, ['--version'])) return `${MINGW} is not installed`;
  const r = run('wine', ['cmd', '/c', 'exit', '0'], { stdio: 'ignore', timeout: 120_000, env: wineEnv });
  if (r.error || r.status !== 0) return "wine's cmd does not run";
  return null;
}
const batSkip = windowsBatchReason();

describe.skipIf(batSkip !== null)(`exported batch script under wine's cmd${batSkip ? ` (skipped: ${batSkip})` : ''}`, () => {
  let exeDir = '';
  const toWindows = (unixPath: string) => `Z:${unixPath.replace(/\//g, '\\')}`;

  beforeAll(() => {
    exeDir = `${dir}/win & 100% !x! (y) ^`;
    fs.mkdirSync(exeDir, { recursive: true });
    fs.writeFileSync(`${dir}/print_args.c`, PRINT_ARGS_C);
    const r = run(MINGW, ['-municode', '-O1', '-o', `${exeDir}/print_args.exe`, `${dir}/print_args.c`]);
    expect(utf8.decode(r.stderr)).toBe('');
    expect(r.status).toBe(0);
  }, 120_000);

  function runBat(args: string[]): string[] {
    const out = `${dir}/bat-args.bin`;
    fs.rmSync(out, { force: true });
    const script = launchScript('bat', toWindows(`${exeDir}/print_args.exe`), args);
    fs.writeFileSync(`${dir}/run_orvane.bat`, script);
    const r = run('wine', ['cmd', '/c', 'run_orvane.bat'], {
      cwd: dir,
      input: '\r\n',
      env: { ...wineEnv, ORVANE_ARGS_OUT: toWindows(out), PATH_SENTINEL: 'EXPANDED' },
    });
    expect(r.error).toBeUndefined();
    expect(utf8.decode(r.stdout)).not.toContain('INJECTED');
    return splitNul(fs.readFileSync(out));
  }

  // Wine's cmd without a console cannot switch its code page (chcp fails), so it
  // reads the script in the OEM code page; texts beyond ASCII are left to Windows.
  // eslint-disable-next-line no-control-regex -- every ASCII character, the controls among them
  const asciiOnly = AWKWARD.filter((text) => /^[\x00-\x7F]*$/.test(text));

  it('passes every awkward ASCII text as exactly one argument', () => {
    expect(asciiOnly.length).toBeGreaterThan(30);
    expect(runBat(asciiOnly)).toEqual(asciiOnly);
  }, 200_000);

  it('leaves environment references unexpanded', () => {
    expect(runBat(['%PATH_SENTINEL%', '!PATH_SENTINEL!', '"%PATH_SENTINEL%"'])).toEqual([
      '%PATH_SENTINEL%',
      '!PATH_SENTINEL!',
      '"%PATH_SENTINEL%"',
    ]);
  }, 200_000);
});
