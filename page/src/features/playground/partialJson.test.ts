import { describe, expect, it } from 'vitest';
import recordedWhole from './fixtures/chat-whole.json?raw';
import { jsonTextAt } from './partialJson';

const CONTENT = ['choices', 0, 'message', 'content'] as const;
const REASON = ['error', 'message'] as const;

describe('jsonTextAt', () => {
  it('reads the answer text of a recorded whole answer, and its start from every cut of it', () => {
    const content = (JSON.parse(recordedWhole) as { choices: { message: { content: string } }[] }).choices[0].message.content;
    expect(jsonTextAt(recordedWhole, CONTENT)).toEqual({ value: content, cut: false });
    const start = recordedWhole.indexOf('"content":"') + '"content":"'.length;
    const end = start + JSON.stringify(content).length - 2;
    for (let cut = 0; cut <= recordedWhole.length; cut += 1) {
      const found = jsonTextAt(recordedWhole.slice(0, cut), CONTENT);
      if (cut < start) expect(found).toBeUndefined();
      else if (cut <= end) {
        expect(found?.cut).toBe(true);
        expect(content.startsWith(found!.value)).toBe(true);
      } else expect(found).toEqual({ value: content, cut: false });
    }
  });

  it.each([
    ['a complete message', '{"error":{"code":500,"message":"boom","type":"server_error"}}', { value: 'boom', cut: false }],
    [
      'a message after nested members',
      '{"error":{"data":{"a":[1,{"b":"}"}]},"n":-1.5e3,"t":true,"message":"x"}}',
      { value: 'x', cut: false },
    ],
    ['escapes in the message', '{"error":{"message":"a\\"b\\\\c\\u00e9\\n"}}', { value: 'a"b\\cé\n', cut: false }],
    ['a message cut short', '{"error":{"message":"abc', { value: 'abc', cut: true }],
    ['a cut after a lone backslash', '{"error":{"message":"ab\\', { value: 'ab', cut: true }],
    ['a cut inside \\u', '{"error":{"message":"ab\\u00', { value: 'ab', cut: true }],
    ['a cut after an escaped backslash', '{"error":{"message":"ab\\\\', { value: 'ab\\', cut: true }],
    ['a cut between the halves of a pair', '{"error":{"message":"ab\\ud83d', { value: 'ab', cut: true }],
    ['a cut before the message', '{"error":{"code":500,"mess', undefined],
    ['a message that is no text', '{"error":{"message":42}}', undefined],
    ['no error member', '{"message":"top level"}', undefined],
    ['an error that is a text', '{"error":"Loading"}', undefined],
    ['not JSON', '<html>500</html>', undefined],
    ['nothing', '', undefined],
  ])('%s', (_label, text, expected) => {
    expect(jsonTextAt(text, REASON)).toEqual(expected);
  });

  it('steps over earlier elements of a list', () => {
    expect(jsonTextAt('{"data":[{"id":"a"},{"id":"b"}]}', ['data', 1, 'id'])).toEqual({ value: 'b', cut: false });
    expect(jsonTextAt('{"data":[{"id":"a"}]}', ['data', 1, 'id'])).toBeUndefined();
  });
});
