import { afterEach, describe, expect, it } from 'vitest';
import { PAYLOAD_SIZE_LIMIT, payloadFits, payloadTooLarge, utf8Over } from './payloadLimit';
import { invokeHost } from './transport';
import { FakeDesktopHost, removeHosts } from '../test/fakeDesktopHost';

// Node's file reading is loaded by name so the page's type check needs no Node typings.
const fs = (await import(/* @vite-ignore */ 'node:fs')) as { readFileSync(path: URL, encoding: 'utf8'): string };

afterEach(() => removeHosts());

describe('the payload bound', () => {
  it("is the host's own, with the host's words", () => {
    const messages = fs.readFileSync(new URL('../../../src/core/messages.hpp', import.meta.url), 'utf8');
    expect(messages).toMatch(/PAYLOAD_SIZE_LIMIT = 1u << 20;/);
    expect(PAYLOAD_SIZE_LIMIT).toBe(1 << 20);
    const head = /MSG_PAYLOAD_TOO_LARGE_HEAD = "([^"]*)"/.exec(messages)?.[1];
    const tail = /MSG_PAYLOAD_TOO_LARGE_TAIL = "([^"]*)"/.exec(messages)?.[1];
    expect(payloadTooLarge('scan_assets')).toBe(`${head}scan_assets${tail}`);
  });

  // Bytes as UTF-8 writes them: one, two, three, four for a pair, three for a lone half.
  it.each([
    ['ASCII at the bound', 'a'.repeat(12), 12, false],
    ['ASCII past it', 'a'.repeat(13), 12, true],
    ['two-byte letters', 'é'.repeat(6), 12, false],
    ['one two-byte letter too many', 'é'.repeat(7), 12, true],
    ['three-byte signs', '€'.repeat(4), 12, false],
    ['a pair is four bytes', '😀'.repeat(3), 12, false],
    ['one pair too many', '😀'.repeat(4), 12, true],
    ['a lone half is three bytes', '\ud800'.repeat(4), 12, false],
    ['mixed, one past', 'a' + 'é' + '€' + '😀' + 'a'.repeat(3), 12, true],
  ])('%s', (_name, text, limit, over) => {
    expect(utf8Over(text, limit)).toBe(over);
    expect(utf8Over(text, limit)).toBe(new TextEncoder().encode(text).length > limit);
  });

  it('counts the payload as the bridge writes it', () => {
    const room = PAYLOAD_SIZE_LIMIT - JSON.stringify({ p: '' }).length;
    expect(payloadFits({ p: 'x'.repeat(room) })).toBe(true);
    expect(payloadFits({ p: 'x'.repeat(room + 1) })).toBe(false);
    // A quote takes two characters once written.
    expect(payloadFits({ p: '"'.repeat(room / 2 + 1) })).toBe(false);
  });

  it("a call over it is refused in the page, in the host's words, and never sent", async () => {
    const host = new FakeDesktopHost();
    host.install();
    await expect(invokeHost('extract_help', { binaryPath: 'é'.repeat(PAYLOAD_SIZE_LIMIT / 2) })).rejects.toBe(
      'Command extract_help refused: its payload is larger than 1 MiB',
    );
    await expect(invokeHost('extract_help', { binaryPath: 'x'.repeat(100 * PAYLOAD_SIZE_LIMIT) })).rejects.toBe(
      payloadTooLarge('extract_help'),
    );
    expect(host.calls).toEqual([]);
    const room = PAYLOAD_SIZE_LIMIT - JSON.stringify({ binaryPath: '' }).length;
    await invokeHost('extract_help', { binaryPath: 'x'.repeat(room) });
    expect(host.calls.map((c) => c.name)).toEqual(['extract_help']);
  });
});
