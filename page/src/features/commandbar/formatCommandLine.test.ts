import { describe, expect, it } from 'vitest';
import { displayArgs, formatCommandLine, SECRET_MASK } from './formatCommandLine';

describe('formatCommandLine', () => {
  it.each([
    ['', [], 'llama-server.exe'],
    ['', ['--ctx-size', '8192'], 'llama-server.exe --ctx-size 8192'],
    ['C:\\Program Files\\llama\\llama-server.exe', ['--port', '8080'], '"C:\\Program Files\\llama\\llama-server.exe" --port 8080'],
    ['"C:\\My Tools\\llama-server.exe"', [], '""C:\\My Tools\\llama-server.exe""'],
    ['"C:\\tools\\x.exe"', [], '"C:\\tools\\x.exe"'],
    ['/opt/llama-server', ['--model', 'D:\\My Models\\a.gguf'], '/opt/llama-server --model "D:\\My Models\\a.gguf"'],
    ['x', ['--alias', '"already quoted'], 'x --alias "already quoted'],
    ['x', ['--alias', '"open with blank'], 'x --alias "open with blank'],
    ['x', ['--alias', 'ends" with blank'], 'x --alias "ends" with blank"'],
    ['x', ['--v', 'tab\there', '-1'], 'x --v tab\there -1'],
    ['x\ty', ['--v', 'a\u00a0b'], 'x\ty --v a\u00a0b'],
  ])('formats %j %j', (binary, args, expected) => {
    expect(formatCommandLine(binary, args)).toBe(expected);
  });

  it('draws flags and values apart and masks the value after a secret option', () => {
    expect(displayArgs(['--api-key', 'sk-1', '--hf-token', '-odd', '--seed', '-1', '--model', 'a b'])).toEqual([
      { text: '--api-key', kind: 'flag', masked: false },
      { text: SECRET_MASK, kind: 'value', masked: true },
      { text: '--hf-token', kind: 'flag', masked: false },
      { text: SECRET_MASK, kind: 'value', masked: true },
      { text: '--seed', kind: 'flag', masked: false },
      { text: '-1', kind: 'flag', masked: false },
      { text: '--model', kind: 'flag', masked: false },
      { text: '"a b"', kind: 'value', masked: false },
    ]);
  });
});
