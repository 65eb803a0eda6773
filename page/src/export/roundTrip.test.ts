// Runs exported launcher scripts with a stand-in for the server that reports
// the arguments it received, and checks that every text arrives whole and unchanged.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DEFAULT_FLAGS } from '../catalogue';
import { buildExport, launchScript } from './buildExport';
import { AWKWARD, MULTILINE } from '../test/awkwardTexts';
import { buildWindowsProgram, readArgs, run, toWindows, utf8, windowsUnavailable, wineEnv, works } from '../test/wine';

// Node's modules are loaded by name so the page's type check needs no Node typings.
interface FsModule {
  mkdtempSync(prefix: string): string;
  mkdirSync(path: string, options?: Record<string, unknown>): void;
  writeFileSync(path: string, data: string | Uint8Array, options?: Record<string, unknown>): void;
  readFileSync(path: string): Uint8Array;
  rmSync(path: string, options: Record<string, unknown>): void;
}
const load = <T>(name: string): Promise<T> => import(/* @vite-ignore */ name) as Promise<T>;
const fs = await load<FsModule>('node:fs');
const os = await load<{ tmpdir(): string }>('node:os');
const env = (globalThis as unknown as { process: { env: Record<string, string | undefined> } }).process.env;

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
    return readArgs(out);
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
    expect(readArgs(out)).toEqual(args);
  });
});

const batSkip = windowsUnavailable();

describe.skipIf(batSkip !== null)(`exported batch script under wine's cmd${batSkip ? ` (skipped: ${batSkip})` : ''}`, () => {
  let exeDir = '';

  beforeAll(() => {
    exeDir = `${dir}/win & 100% !x! (y) ^`;
    fs.mkdirSync(exeDir, { recursive: true });
    const r = buildWindowsProgram('print_args', `${exeDir}/print_args.exe`);
    expect(utf8.decode(r.stderr)).toBe('');
    expect(r.status).toBe(0);
  }, 120_000);

  /** Runs the exported script with cmd's own switches (`/V:ON`: delayed expansion on, as the registry can set it). */
  function runBat(args: string[], cmdSwitches: string[] = []): string[] {
    const out = `${dir}/bat-args.bin`;
    fs.rmSync(out, { force: true });
    const script = launchScript('bat', toWindows(`${exeDir}/print_args.exe`), args);
    fs.writeFileSync(`${dir}/run_orvane.bat`, script);
    const r = run('wine', ['cmd', ...cmdSwitches, '/c', 'run_orvane.bat'], {
      cwd: dir,
      input: '\r\n',
      env: { ...wineEnv, ORVANE_ARGS_OUT: toWindows(out), PATH_SENTINEL: 'EXPANDED' },
    });
    expect(r.error).toBeUndefined();
    expect(utf8.decode(r.stdout)).not.toContain('INJECTED');
    return readArgs(out);
  }

  // Wine's cmd without a console cannot switch its code page (chcp fails), so it
  // reads the script in the OEM code page; texts beyond ASCII are left to Windows.
  // eslint-disable-next-line no-control-regex -- every ASCII character, the controls among them
  const asciiOnly = AWKWARD.filter((text) => /^[\x00-\x7F]*$/.test(text));

  it('passes every awkward ASCII text as exactly one argument', () => {
    expect(asciiOnly.length).toBeGreaterThan(30);
    expect(runBat(asciiOnly)).toEqual(asciiOnly);
  }, 200_000);

  it.each([
    ['as Windows starts it', []],
    ['with delayed expansion turned on for the interpreter', ['/V:ON']],
  ])(
    'leaves environment references unexpanded %s',
    (_label, switches) => {
      const texts = ['%PATH_SENTINEL%', '!PATH_SENTINEL!', '"%PATH_SENTINEL%"', 'a^!b', '100%'];
      expect(runBat(texts, switches)).toEqual(texts);
    },
    200_000,
  );
});
