import { describe, expect, it } from 'vitest';
import { ANSWER_BLOCK_CHARS, answerBlocks } from './answerBlocks';

describe('answerBlocks', () => {
  it('keeps a short answer as one block', () => {
    expect(answerBlocks('short\nanswer')).toEqual(['short\nanswer']);
    expect(answerBlocks('')).toEqual(['']);
    expect(answerBlocks('x'.repeat(ANSWER_BLOCK_CHARS))).toHaveLength(1);
  });

  it.each([
    ['lines of prose', (i: number) => `Line ${i}: ${'word '.repeat(i % 17)}\n`],
    ['one line without end', () => 'z'],
    ['paired halves', () => '😀'],
    ['blank lines', (i: number) => (i % 3 === 0 ? '\n\n' : 'abc')],
  ])('cuts %s into blocks that join back, end at line ends, and stay as the answer grows', (_label, piece) => {
    const size = 64;
    let text = '';
    let before: string[] = [];
    for (let i = 0; text.length < 40 * size; i += 1) {
      text += piece(i);
      const blocks = answerBlocks(text, size);
      expect(blocks.join('')).toBe(text);
      // Every block but the growing last one was already there, unchanged.
      expect(blocks.slice(0, before.length - 1)).toEqual(before.slice(0, -1));
      for (const block of blocks.slice(0, -1)) {
        expect(block.length).toBeGreaterThanOrEqual(size - 1);
        expect(block.length).toBeLessThanOrEqual(4 * size);
        if (block.length < 4 * size - 1) expect(block.endsWith('\n')).toBe(true);
        const last = block.charCodeAt(block.length - 1);
        expect(last >= 0xd800 && last <= 0xdbff).toBe(false);
      }
      before = blocks;
    }
    expect(before.length).toBeGreaterThan(5);
  });
});
