import { describe, expect, it } from 'vitest';
import recordedStream from './fixtures/chat-stream.sse?raw';
import { pieceOfLine, StreamReader } from './streamReader';

/** Decodes byte chunks as the page does and collects every piece. */
function readChunks(chunks: Uint8Array[]): string[] {
  const decoder = new TextDecoder();
  const reader = new StreamReader();
  return chunks.flatMap((chunk) => reader.feed(decoder.decode(chunk, { stream: true })));
}

const bytes = new TextEncoder().encode(recordedStream);
// What the recorded answer says, read straight from its JSON lines.
const expectedPieces = recordedStream
  .split('\n')
  .filter((line) => line.startsWith('data: {'))
  .map((line) => (JSON.parse(line.slice(6)) as { choices: { delta: { content?: string } }[] }).choices[0].delta.content)
  .filter((content): content is string => content !== undefined && content !== '');

describe('StreamReader on a recorded llama-server stream', () => {
  it('has pieces with multi-byte characters to split', () => {
    expect(expectedPieces.length).toBeGreaterThan(5);
    expect(bytes.length).toBeGreaterThan(recordedStream.length);
  });

  it('reads the same pieces whole and split in two at every byte', () => {
    expect(readChunks([bytes])).toEqual(expectedPieces);
    for (let cut = 0; cut <= bytes.length; cut += 1) {
      const pieces = readChunks([bytes.subarray(0, cut), bytes.subarray(cut)]);
      if (pieces.join('') !== expectedPieces.join('') || pieces.length !== expectedPieces.length) {
        throw new Error(`split at byte ${cut} read ${JSON.stringify(pieces)}`);
      }
    }
  });

  it('reads the stream fed one byte at a time', () => {
    expect(readChunks([...bytes].map((b) => Uint8Array.of(b)))).toEqual(expectedPieces);
  });
});

describe('stream lines', () => {
  it.each([
    ['data: {"choices":[{"delta":{"content":"hi"}}]}', 'hi'],
    ['data:{"choices":[{"delta":{"content":"tight"}}]}', 'tight'],
    ['  data:   {"choices":[{"delta":{"content":" kept "}}]}  \r', ' kept '],
    ['data: [DONE]', null],
    ['data: {not json', null],
    ['data: {"choices":[{"delta":{}}]}', null],
    ['data: {"choices":[{"delta":{"content":""}}]}', null],
    ['data: {"choices":[]}', null],
    ['data: null', null],
    ['data: 42', null],
    ['event: message', null],
    [': keep-alive comment', null],
    ['', null],
  ])('%j gives %j', (line, piece) => {
    expect(pieceOfLine(line)).toBe(piece);
  });

  it('drops a last line without its line end and goes on after [DONE]', () => {
    const reader = new StreamReader();
    const line = (text: string) => `data: {"choices":[{"delta":{"content":"${text}"}}]}`;
    expect(reader.feed(`${line('a')}\n\ndata: [DONE]\n${line('b')}\n${line('lost')}`)).toEqual(['a', 'b']);
  });

  it('reads a line split across chunks once, whole', () => {
    const reader = new StreamReader();
    expect(reader.feed('data: {"choices":[{"delta":{"con')).toEqual([]);
    expect(reader.feed('tent":"joined"}}]}\n')).toEqual(['joined']);
  });

  it.each([
    ['one that grows over feeds', ['data: ' + 'x'.repeat(40), 'x'.repeat(40)], []],
    ['one that comes whole', [`${'data: {"choices":[{"delta":{"content":"kept"}}]}'}\n${'x'.repeat(100)}\nlater\n`], ['kept']],
    ['an unfinished rest', [`${'y'.repeat(100)}`], []],
  ])('gives up on a line longer than its bound: %s', (_label, feeds, pieces) => {
    const reader = new StreamReader(64);
    expect(feeds.flatMap((text) => reader.feed(text))).toEqual(pieces);
    expect(reader.overlong).toBe(true);
    expect(reader.feed('data: {"choices":[{"delta":{"content":"after"}}]}\n')).toEqual([]);
  });

  it('reads lines up to its bound', () => {
    const reader = new StreamReader(64);
    const line = 'data: {"choices":[{"delta":{"content":"' + 'z'.repeat(20) + '"}}]}';
    expect(line.length).toBeLessThanOrEqual(64);
    expect(reader.feed(`${line}\n${line}\n`)).toEqual(['z'.repeat(20), 'z'.repeat(20)]);
    expect(reader.overlong).toBe(false);
  });
});
