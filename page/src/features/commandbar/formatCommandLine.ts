import type { HostPlatform } from '../../bridge/hostPlatform';
import { DEFAULT_BINARY_NAME, SECRET_LONG_FLAGS } from '../../model/constants';
import {
  CMD_MAX_LINE,
  isPlainPosix,
  isPlainWindows,
  posixPasteQuote,
  refuseLineBreaks,
  refuseNul,
  ScriptBuildError,
} from '../../export/quoting';
import { promptProgram, promptWord } from '../../export/cmdPrompt';

/** Shown in place of a secret value on screen. */
export const SECRET_MASK = '••••••••';

/** The binary as the display line shows it: the default name when none is chosen, quoted when it holds a blank. */
export function displayBinary(binaryPath: string): string {
  if (binaryPath === '') return DEFAULT_BINARY_NAME;
  return binaryPath.includes(' ') ? `"${binaryPath}"` : binaryPath;
}

/** One argument as the display line shows it: quoted when it holds a blank and does not begin with a quote. */
export function displayArg(arg: string): string {
  return arg.includes(' ') && !arg.startsWith('"') ? `"${arg}"` : arg;
}

/** The line that the preview shows. Only the space character causes quoting; nothing is escaped. */
export function formatCommandLine(binaryPath: string, args: readonly string[]): string {
  return [displayBinary(binaryPath), ...args.map(displayArg)].join(' ');
}

/** The shell a copied line is pasted into: a POSIX shell, or the Windows command interpreter. */
export type HostKind = HostPlatform;

function posixCopyWord(text: string): string {
  return isPlainPosix(text) ? displayArg(text) : posixPasteQuote(text);
}

/**
 * The line that Copy Command puts on the clipboard: pasted into the host's
 * shell, it runs the binary with exactly these arguments. Plain texts keep the
 * display form; others are quoted as the .SH export quotes them (POSIX, with
 * bash's $'...' for texts holding control characters), or for the Windows
 * command prompt, where "%" cannot be escaped as in a batch file (see
 * cmdPrompt.ts). Throws ScriptBuildError when the command prompt cannot carry
 * the line (a line break, a NUL, a quote or "%" in the path, too long).
 */
export function copyCommandLine(binaryPath: string, args: readonly string[], host: HostKind): string {
  const binary = binaryPath === '' ? DEFAULT_BINARY_NAME : binaryPath;
  if (host === 'posix') {
    // A first word holding "=" would be read as a variable assignment.
    const first = isPlainPosix(binary) && !binary.includes('=') ? displayArg(binary) : posixPasteQuote(binary);
    return [first, ...args.map(posixCopyWord)].join(' ');
  }
  refuseLineBreaks([binary, ...args]);
  refuseNul([binary, ...args]);
  const line = [promptProgram(binary, isPlainWindows(binary)), ...args.map((arg) => promptWord(arg))].join(' ');
  if (line.length > CMD_MAX_LINE) {
    throw new ScriptBuildError(`The command line is ${line.length} characters long; the command prompt reads at most ${CMD_MAX_LINE}.`);
  }
  return line;
}

export interface DisplayArg {
  /** The text drawn: the display form, or the mask for a secret value. */
  text: string;
  kind: 'flag' | 'value';
  masked: boolean;
}

/** The arguments as the command box draws them, with the value after a secret option masked. */
export function displayArgs(args: readonly string[]): DisplayArg[] {
  return args.map((arg, i) => {
    const before = i > 0 ? args[i - 1] : undefined;
    if (before !== undefined && SECRET_LONG_FLAGS.includes(before)) return { text: SECRET_MASK, kind: 'value', masked: true };
    return { text: displayArg(arg), kind: arg.startsWith('-') ? 'flag' : 'value', masked: false };
  });
}
