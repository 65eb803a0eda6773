import { DEFAULT_BINARY_NAME, SECRET_LONG_FLAGS } from '../../model/constants';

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

/** The line that the preview shows and copies. Only the space character causes quoting; nothing is escaped. */
export function formatCommandLine(binaryPath: string, args: readonly string[]): string {
  return [displayBinary(binaryPath), ...args.map(displayArg)].join(' ');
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
    if (i > 0 && SECRET_LONG_FLAGS.includes(args[i - 1])) return { text: SECRET_MASK, kind: 'value', masked: true };
    return { text: displayArg(arg), kind: arg.startsWith('-') ? 'flag' : 'value', masked: false };
  });
}
