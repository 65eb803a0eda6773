import { describe, expect, it } from 'vitest';
import { DEFAULT_FLAGS, PRESETS } from '../../catalogue';
import { buildCommandArgs } from '../../model/commandArgs';
import { refusedArgument, refusedOptionHint } from './refusedOption';
import badOption from './fixtures/badopt-llama-server.stderr?raw';
import bareLast from './fixtures/flash-attn-bare-last.stderr?raw';
import bareThenOption from './fixtures/flash-attn-bare-then-option.stderr?raw';
import runKey from './fixtures/run-key.stderr?raw';

const firstLine = (capture: string) => `${capture.split('\n')[0]}\n`;
const firstRun = { args: buildCommandArgs(DEFAULT_FLAGS, PRESETS[0].values, PRESETS[0].enabledFlags, ''), flags: DEFAULT_FLAGS };

describe('a refused argument', () => {
  it.each([
    [firstLine(badOption), '--no-such-option'],
    [firstLine(bareLast), '--flash-attn'],
    [firstLine(bareThenOption), '--flash-attn'],
    // b4748, whose -fa is a bare switch, on the first-run line.
    ['error: invalid argument: on\n', 'on'],
    ["0.00.012.086 E srv         start: couldn't bind HTTP server socket\n", null],
    ['main: error: invalid argument: x\n', null],
  ])('%j names %j', (line, argument) => {
    expect(refusedArgument(line)).toBe(argument);
  });

  it("is in no line of a server's ordinary run", () => {
    expect(
      runKey
        .split('\n')
        .map(refusedArgument)
        .filter((a) => a !== null),
    ).toEqual([]);
  });

  it.each([
    ['on', 'the option "Flash Attention" (--flash-attn on)'],
    ['--flash-attn', 'the option "Flash Attention" (--flash-attn)'],
    ['--no-such-option', 'the argument "--no-such-option"'],
  ])('after %j the console names %s and the help import', (argument, named) => {
    const hint = refusedOptionHint(argument, firstRun);
    expect(hint).toContain(`refused ${named}:`);
    expect(hint).toContain('"Run --help"');
  });

  it('names a paired option by either of its forms', () => {
    const args = buildCommandArgs(DEFAULT_FLAGS, { jinja: false }, { jinja: true }, '');
    expect(refusedOptionHint('--no-jinja', { args, flags: DEFAULT_FLAGS })).toContain(
      '"Jinja2 Chat Templates & Function Calling" (--no-jinja)',
    );
  });
});
