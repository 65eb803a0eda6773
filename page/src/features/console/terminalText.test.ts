import { describe, expect, it } from 'vitest';
import { makeLogEntry } from './logEntry';
import { terminalText } from './terminalText';
// The first 4 KB of today's llama-cli with its input at its end: colour escapes, a
// spinner drawn with backspaces, and a prompt written again and again.
import cliAtEof from './fixtures/llama-cli-stdin-at-eof.stdout.head?raw';

// eslint-disable-next-line no-control-regex
const CONTROL = /[\u0000-\u0008\u000b-\u001f\u007f\u009b]/;

describe('terminal text', () => {
  it.each([
    ['plain text\n', 'plain text\n'],
    ['\u001b[1;31mred\u001b[0m done\n', 'red done\n'],
    ['> \u001b[0m\n', '> \n'],
    ['Loading model... |\b-\b\\\b \b\n', 'Loading model...  \n'],
    ['10%\r20%\r30%\n', '30%\n'],
    ['abcdef\r12\n', '12cdef\n'],
    ['\u001b]0;title\u0007after\n', 'after\n'],
    ['\u009b2Jcleared', 'cleared'],
    ['tab\tkept\u0007\u0000\n', 'tab\tkept\n'],
    ['smile \u{1F600}\b!', 'smile !'],
    ['lone escape at the end \u001b', 'lone escape at the end '],
  ])('%j reads as %j', (raw, shown) => {
    expect(terminalText(raw)).toBe(shown);
  });

  it("leaves no control character of today's llama-cli in a console line, and its text", () => {
    const lines = cliAtEof.split('\n').map((line) => makeLogEntry('stdout', `${line}\n`).text);
    expect(lines.some((line) => CONTROL.test(line))).toBe(false);
    expect(lines).toContain('Loading model...  \n');
    expect(lines.filter((line) => line.startsWith('> ')).length).toBeGreaterThan(10);
    expect(cliAtEof).toMatch(CONTROL);
  });

  it('hands back a line without control characters as it is', () => {
    const line = 'llama_server: listening on http://127.0.0.1:8080\n';
    expect(terminalText(line)).toBe(line);
  });
});
