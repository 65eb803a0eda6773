// A long answer is drawn as a column of blocks, so that a growing answer lays
// out only its last block again, and blocks out of view are not laid out at all.
// Blocks end at a line end, so the column reads as the one text it is.

/** The length from which an answer is drawn in blocks, and about the size of each. */
export const ANSWER_BLOCK_CHARS = 4 * 1024;

/** How many block sizes a block may reach for its line end before it is cut without one. */
const LINE_END_REACH = 4;

/**
 * The blocks of an answer. A block ends at the first line end at or after
 * ANSWER_BLOCK_CHARS characters, or after four times as many when no line ends
 * there. Where a block ends depends only on the text before that point, so as
 * an answer grows its earlier blocks stay as they were.
 */
export function answerBlocks(text: string, size: number = ANSWER_BLOCK_CHARS): string[] {
  const longest = LINE_END_REACH * size;
  const blocks: string[] = [];
  let start = 0;
  while (text.length - start > size) {
    const lineEnd = text.indexOf('\n', start + size - 1);
    let end: number;
    if (lineEnd >= 0 && lineEnd < start + longest) {
      end = lineEnd + 1;
    } else if (text.length - start >= longest) {
      end = start + longest;
      const code = text.charCodeAt(end - 1);
      if (code >= 0xd800 && code <= 0xdbff) end -= 1;
    } else {
      break;
    }
    blocks.push(text.slice(start, end));
    start = end;
  }
  if (start < text.length || blocks.length === 0) blocks.push(text.slice(start));
  return blocks;
}
