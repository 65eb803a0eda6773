// Windows programs for the tests that check what Windows makes of a line: built
// with mingw-w64 and run under Wine. Node's modules are loaded by name so the
// page's type check needs no Node typings.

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
  writeFileSync(path: string, data: string | Uint8Array, options?: Record<string, unknown>): void;
  readFileSync(path: string): Uint8Array;
  rmSync(path: string, options: Record<string, unknown>): void;
}
const load = <T>(name: string): Promise<T> => import(/* @vite-ignore */ name) as Promise<T>;
const cp = await load<ChildProcessModule>('node:child_process');
const fs = await load<FsModule>('node:fs');
const env = (globalThis as unknown as { process: { env: Record<string, string | undefined> } }).process.env;

export const MINGW = 'x86_64-w64-mingw32-gcc';
export const wineEnv = { ...env, WINEDEBUG: '-all' };
const utf8 = new TextDecoder('utf-8', { fatal: true });

export function run(cmd: string, args: string[], options: Record<string, unknown> = {}): SpawnResult {
  return cp.spawnSync(cmd, args, { timeout: 180_000, ...options });
}

export function works(cmd: string, args: string[], options: Record<string, unknown> = {}): boolean {
  const r = run(cmd, args, { stdio: 'ignore', timeout: 120_000, ...options });
  return !r.error && r.status === 0;
}

/** Why Windows programs cannot be built and run here, or null when they can. */
export function windowsUnavailable(): string | null {
  if (!works(MINGW, ['--version'])) return `${MINGW} is not installed`;
  if (!works('wine', ['cmd', '/c', 'exit', '0'], { env: wineEnv })) return "wine's cmd does not run";
  return null;
}

/** A Linux path as Wine's Windows programs name it (the Z: drive). */
export const toWindows = (unixPath: string) => `Z:${unixPath.replace(/\//g, '\\')}`;

// Writes its arguments, as the C runtime splits them, NUL-separated in UTF-8 to
// the file named by ORVANE_ARGS_OUT.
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

// Starts the command line held (in UTF-8) by the file named as its argument,
// exactly as written, as the command prompt starts a program once it has read
// the line: CreateProcessW with the line, no shell in between.
const RUN_LINE_C = `
#include <windows.h>
#include <stdio.h>
int wmain(int argc, wchar_t **argv) {
  if (argc != 2) return 10;
  FILE *in = _wfopen(argv[1], L"rb");
  if (!in) return 11;
  static char text[65536];
  size_t n = fread(text, 1, sizeof text - 1, in);
  fclose(in);
  text[n] = 0;
  static wchar_t line[65536];
  if (MultiByteToWideChar(CP_UTF8, 0, text, -1, line, 65536) <= 0) return 12;
  STARTUPINFOW si = { sizeof si };
  PROCESS_INFORMATION pi;
  if (!CreateProcessW(NULL, line, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) return 13;
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 14;
  GetExitCodeProcess(pi.hProcess, &code);
  return (int)code;
}
`;

/** Builds a Windows program from C source into `exe`; the build's errors fail the caller's expectation. */
export function buildWindowsProgram(source: 'print_args' | 'run_line', exe: string): SpawnResult {
  const c = `${exe}.c`;
  fs.writeFileSync(c, source === 'print_args' ? PRINT_ARGS_C : RUN_LINE_C);
  return run(MINGW, ['-municode', '-O1', '-o', exe, c]);
}

/** The NUL-separated arguments a print_args run wrote. */
export function readArgs(path: string): string[] {
  const text = utf8.decode(fs.readFileSync(path));
  if (!text.endsWith('\0')) throw new Error(`the arguments file does not end with NUL: ${JSON.stringify(text)}`);
  return text.slice(0, -1).split('\0');
}

export { utf8 };
