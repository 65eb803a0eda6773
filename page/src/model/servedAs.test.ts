import { describe, expect, it } from 'vitest';
import { argumentAfter, servedAs } from './servedAs';

describe('servedAs', () => {
  it.each([
    ['no options', [], { routerMode: false, modelAlias: null }],
    ['a folder of models', ['--models-dir', '/m', '--port', '8080'], { routerMode: true, modelAlias: null }],
    ['an alias', ['--model', '/m/a.gguf', '--alias', 'gpt-4o'], { routerMode: false, modelAlias: 'gpt-4o' }],
    ['several aliases: the first', ['--alias', ' chat , code'], { routerMode: false, modelAlias: 'chat' }],
    ['an alias of commas and blanks only', ['--alias', ' , '], { routerMode: false, modelAlias: null }],
    ['the alias written last', ['--alias', 'one', '--alias', 'two'], { routerMode: false, modelAlias: 'two' }],
  ])('%s', (_label, args, expected) => {
    expect(servedAs(args)).toEqual(expected);
  });

  it('reads the text after an option, none when it is last', () => {
    expect(argumentAfter(['--alias', 'x'], '--alias')).toBe('x');
    expect(argumentAfter(['--alias'], '--alias')).toBeUndefined();
  });
});
