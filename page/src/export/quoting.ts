// Quoting of the launcher scripts. Each script kind writes the executable and
// every argument so that the server receives each text as exactly one argument
// and the shell that runs the script expands or runs nothing inside it.
//
// Texts made only of ASCII letters, digits, blanks and -_./:=,+ (and \ for the
// Windows kinds) are written as before: bare, or in double quotes when they
// hold a blank; the executable always in double quotes. Everything else gets
// the quoting of the kind.

/** A text that cannot be written into a script of some kind, with the reason. */
export class ScriptBuildError extends Error {
  override name = 'ScriptBuildError';
}

const PLAIN_POSIX = /^[A-Za-z0-9 \-_./:=,+]+$/;
const PLAIN_WINDOWS = /^[A-Za-z0-9 \-_./:=,+\\]+$/;

/** A text that a POSIX shell reads as it stands, bare or in double quotes. */
export function isPlainPosix(text: string): boolean {
  return PLAIN_POSIX.test(text);
}

/** A text that the Windows command interpreter and C runtime read as it stands, bare or in double quotes. */
export function isPlainWindows(text: string): boolean {
  return PLAIN_WINDOWS.test(text);
}

function plainForm(text: string): string {
  return text.includes(' ') ? `"${text}"` : text;
}

// ---- bash ----

/** A POSIX single-quoted word: nothing inside is special; a quote is closed, escaped and reopened. */
export function posixSingleQuote(text: string): string {
  return `'${text.replace(/'/g, `'\\''`)}'`;
}

/**
 * A bash word in ANSI-C quotes ($'...') that holds no control character, no
 * quote and no "!": for a line that is pasted into a terminal, where a tab
 * would start completion, a line end would run the line and "!" could be read
 * as a history reference. Non-ASCII characters stay as they are.
 */
export function bashAnsiCQuote(text: string): string {
  let out = "$'";
  for (const ch of text) {
    const code = ch.codePointAt(0)!;
    if (ch === '\\') out += '\\\\';
    else if (ch === '\t') out += '\\t';
    else if (ch === '\n') out += '\\n';
    else if (ch === '\r') out += '\\r';
    else if (ch === "'" || ch === '!' || code < 0x20 || code === 0x7f) out += `\\${code.toString(8).padStart(3, '0')}`;
    else out += ch;
  }
  return `${out}'`;
}

/** Whether a text holds a control character (C0 or DEL). */
export function hasControlCharacter(text: string): boolean {
  // eslint-disable-next-line no-control-regex -- the control characters are what is looked for
  return /[\x00-\x1f\x7f]/.test(text);
}

/** A POSIX word for a line pasted into a terminal: single quotes, or $'...' when the text holds a control character. */
export function posixPasteQuote(text: string): string {
  return hasControlCharacter(text) ? bashAnsiCQuote(text) : posixSingleQuote(text);
}

export function shWord(text: string): string {
  return PLAIN_POSIX.test(text) ? plainForm(text) : posixSingleQuote(text);
}

export function shExecutable(path: string): string {
  return PLAIN_POSIX.test(path) ? `"${path}"` : posixSingleQuote(path);
}

// ---- PowerShell ----

// PowerShell also ends a single-quoted string at the typographic single quotes.
const PS_SINGLE_QUOTES = /['\u2018\u2019\u201A\u201B]/g;

/** A PowerShell verbatim string: no variable, sub-expression or backtick is read inside it. */
export function psSingleQuote(text: string): string {
  return `'${text.replace(PS_SINGLE_QUOTES, '$&$&')}'`;
}

/**
 * A bare word that begins with "-" is read by PowerShell as a parameter name,
 * which it splits at "." or ":" before passing it on; "--" alone ends its
 * parameters and is dropped. Such words are quoted.
 */
function psPlain(text: string): boolean {
  if (!PLAIN_WINDOWS.test(text)) return false;
  if (text.startsWith('-') && (/[.:]/.test(text) || text === '--')) return false;
  return true;
}

export function ps1Word(text: string): string {
  return psPlain(text) ? plainForm(text) : psSingleQuote(text);
}

export function ps1Executable(path: string): string {
  return PLAIN_WINDOWS.test(path) ? `"${path}"` : psSingleQuote(path);
}

// ---- Windows batch ----

/** The longest line the command interpreter reads. */
export const CMD_MAX_LINE = 8191;

/**
 * One argument in the form the Windows C runtime splits back into the same
 * text: in double quotes, a backslash run before a quote (or before the
 * closing quote) doubled, each quote written as \".
 */
export function windowsArgQuote(text: string): string {
  let out = '"';
  let backslashes = 0;
  for (const ch of text) {
    if (ch === '\\') {
      backslashes += 1;
      continue;
    }
    if (ch === '"') out += '\\'.repeat(backslashes * 2 + 1) + '"';
    else out += '\\'.repeat(backslashes) + ch;
    backslashes = 0;
  }
  return out + '\\'.repeat(backslashes * 2) + '"';
}

export function batWord(text: string): string {
  if (text === '') return '""';
  if (PLAIN_WINDOWS.test(text) && !text.includes(' ')) return text;
  return windowsArgQuote(text);
}

export function batExecutable(path: string): string {
  if (path.includes('"')) {
    throw new ScriptBuildError('The executable path holds a double quote, which a Windows path cannot contain.');
  }
  return `"${path}"`;
}

/**
 * Makes a command line literal for the command interpreter of a batch file:
 * every "%" is doubled (percent expansion happens everywhere, quotes or not),
 * and outside the interpreter's quoted regions & | < > ( ) ^ get a "^". The
 * interpreter toggles its quoted state at every double quote, also at the
 * escaped \" of the argument rules, so the state is followed through the whole
 * line. "!" is literal because the script turns delayed expansion off first.
 */
export function cmdLiteral(line: string): string {
  let out = '';
  let quoted = false;
  for (const ch of line) {
    if (ch === '"') {
      quoted = !quoted;
      out += ch;
    } else if (ch === '%') {
      out += '%%';
    } else if (!quoted && '&|<>()^'.includes(ch)) {
      out += `^${ch}`;
    } else {
      out += ch;
    }
  }
  return out;
}

/** A clear error when a text holds a NUL character, which no program can receive in an argument. */
export function refuseNul(texts: readonly string[]): void {
  if (texts.some((text) => text.includes('\0'))) {
    throw new ScriptBuildError('A value holds a NUL character, which no program can receive as an argument.');
  }
}

/** A clear error when a text holds a line break, which a Windows command line cannot carry. */
export function refuseLineBreaks(texts: readonly string[]): void {
  for (const text of texts) {
    if (/[\r\n]/.test(text)) {
      throw new ScriptBuildError('A value holds a line break, which a Windows batch script cannot pass to a program.');
    }
  }
}

/** A command line of already quoted words made literal for the command interpreter, or a clear error when too long. */
export function cmdCheckedLine(words: string): string {
  const line = cmdLiteral(words);
  if (line.length > CMD_MAX_LINE) {
    throw new ScriptBuildError(`The command line is ${line.length} characters long; a Windows batch script reads at most ${CMD_MAX_LINE}.`);
  }
  return line;
}

/** The whole command line of a batch script, or a clear error when it cannot be written. */
export function batCommandLine(executable: string, args: readonly string[]): string {
  refuseLineBreaks([executable, ...args]);
  return cmdCheckedLine(`${batExecutable(executable)} ${args.map(batWord).join(' ')}`);
}

export function shCommandLine(executable: string, args: readonly string[]): string {
  return `${shExecutable(executable)} ${args.map(shWord).join(' ')}`;
}

export function ps1CommandLine(executable: string, args: readonly string[]): string {
  return `${ps1Executable(executable)} ${args.map(ps1Word).join(' ')}`;
}
