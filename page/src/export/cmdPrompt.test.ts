// The copied Windows command, pasted at the command prompt. Wine's cmd.exe does
// not read a typed line as Windows' does (it expands %^NAME% and keeps carets
// that Windows removes), so the prompt's two steps are played here by their
// documented rules, in the most hostile environment (every variable that can be
// named is defined), and what is left is handed to a real C runtime under Wine
// through CreateProcessW, as the prompt hands it once it has read the line.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { AWKWARD } from '../test/awkwardTexts';
import { buildWindowsProgram, readArgs, run, toWindows, utf8, windowsUnavailable, wineEnv } from '../test/wine';
import { promptWord } from './cmdPrompt';

/** Texts aimed at the command prompt and the C runtime's rules. */
const PROMPT_AWKWARD = [
  'C:\\path\\ with trailing\\',
  'C:\\two trailing\\\\',
  '\\\\server\\share dir\\',
  'x\\%y',
  '%PATH:a=b%',
  '%PATH:~0,3%',
  '%=C:%',
  'a b%PATH% c',
  '50% off',
  '%',
  '%%"%',
  '"%PATH%"',
  '\\"%\\',
  '^%PATH^%',
  '%&whoami',
  'a^',
  '\\\\"',
  'q"\\',
  'tab\t%x%',
];

/**
 * What the command prompt makes of a typed line before it starts the program:
 * %NAME% and %NAME:...% expanded wherever NAME is a variable (here every NAME
 * but the empty one and those beginning with "^", which no variable's name
 * does), then each "^" outside quoted regions removed with the next character
 * kept as it is; an escaped quote opens no region. Throws where a character of
 * & | < > ( ) would be read outside a region, or where the line asks for more.
 */
function promptReads(line: string): string {
  let expanded = '';
  for (let i = 0; i < line.length;) {
    if (line[i] !== '%') {
      expanded += line[i++];
      continue;
    }
    const close = line.indexOf('%', i + 1);
    if (close < 0) {
      expanded += line.slice(i);
      break;
    }
    const token = line.slice(i + 1, close);
    const name = token.split(':')[0]!;
    if (name !== '' && !name.startsWith('^')) {
      expanded += 'EXPANDED';
      i = close + 1;
    } else {
      expanded += `%${token}`;
      i = close;
    }
  }
  let out = '';
  let quoted = false;
  for (let i = 0; i < expanded.length; i += 1) {
    const c = expanded[i]!;
    if (c === '^' && !quoted) {
      i += 1;
      if (i >= expanded.length) throw new Error('the line ends in "^": the prompt asks for more');
      out += expanded[i];
    } else {
      if (c === '"') quoted = !quoted;
      else if (!quoted && '&|<>()'.includes(c)) throw new Error(`${c} is read outside quotes in ${JSON.stringify(line)}`);
      out += c;
    }
  }
  return out;
}

describe('promptWord', () => {
  it.each([
    ['plain', 'plain'],
    ['', '""'],
    ['a b', '"a b"'],
    ['C:\\path\\ with trailing\\', '"C:\\path\\ with trailing\\\\"'],
    ['a&b', '"a&b"'],
    ['%PATH%', '^"%^PATH%^"'],
    ['100%', '^"100%^"'],
    ['say "hi"', '^"say \\^"hi\\^"^"'],
    ['a&%b', '^"a^&%^b^"'],
    ['%&', '^"%^&^"'],
    ['x\\"y', '^"x\\\\\\^"y^"'],
  ])('%j is written %j', (text, word) => {
    expect(promptWord(text)).toBe(word);
  });

  it('leaves nothing for the prompt to expand, run or ask more for', () => {
    for (const text of [...AWKWARD, ...PROMPT_AWKWARD]) {
      const read = promptReads(`x ${promptWord(text)}`);
      expect(read, JSON.stringify(text)).not.toContain('EXPANDED');
    }
  });
});

const skip = windowsUnavailable();

describe.skipIf(skip !== null)(`the copied line at the command prompt${skip ? ` (skipped: ${skip})` : ''}`, () => {
  const load = <T>(name: string): Promise<T> => import(/* @vite-ignore */ name) as Promise<T>;
  let fs: { mkdtempSync(p: string): string; writeFileSync(p: string, d: string): void; rmSync(p: string, o: object): void };
  let dir = '';

  beforeAll(async () => {
    fs = await load('node:fs');
    const os = await load<{ tmpdir(): string }>('node:os');
    dir = fs.mkdtempSync(`${os.tmpdir()}/orvane-prompt-`);
    for (const program of ['print_args', 'run_line'] as const) {
      const r = buildWindowsProgram(program, `${dir}/${program}.exe`);
      expect(utf8.decode(r.stderr)).toBe('');
      expect(r.status).toBe(0);
    }
  }, 120_000);
  afterAll(() => {
    if (dir) fs.rmSync(dir, { recursive: true, force: true });
  });

  it('gives the program every awkward text as exactly one argument', () => {
    const texts = [...AWKWARD, ...PROMPT_AWKWARD];
    const line = [toWindows(`${dir}/print_args.exe`), ...texts.map((text) => promptWord(text))].join(' ');
    fs.writeFileSync(`${dir}/line.txt`, promptReads(line));
    const out = `${dir}/args.bin`;
    const r = run('wine', [toWindows(`${dir}/run_line.exe`), toWindows(`${dir}/line.txt`)], {
      env: { ...wineEnv, ORVANE_ARGS_OUT: toWindows(out) },
    });
    expect(r.error).toBeUndefined();
    expect(r.status).toBe(0);
    expect(readArgs(out)).toEqual(texts);
  }, 200_000);
});
