import { describe, expect, it, vi } from 'vitest';
import { buildCustomFlag, customFlagProblem, INITIAL_CUSTOM_FLAG_FORM, MSG_BARE_LONG_FLAG } from './customFlagForm';
import type { CustomFlagForm } from './customFlagForm';
import { addCustomFlag } from './addCustomFlag';
import type { FlagDefinition } from '../../catalogue';

const form = (over: Partial<CustomFlagForm>): CustomFlagForm => ({
  ...INITIAL_CUSTOM_FLAG_FORM,
  longFlag: '--opt',
  label: 'My Label',
  ...over,
});

describe('buildCustomFlag', () => {
  it.each([
    ['my-option', '--my-option', 'custom_my_option'],
    ['-x', '--x', 'custom_x'],
    ['---x', '---x', 'custom__x'],
    ['--a-b-c', '--a-b-c', 'custom_a_b_c'],
    [' --spaced', '--' + ' --spaced', 'custom_ __spaced'],
  ])('long flag %j gives %j and id %j', (longFlag, flag, id) => {
    expect(buildCustomFlag(form({ longFlag }))).toMatchObject({ flag, id });
  });

  it.each(['--', '-'])('refuses the long flag %j, which would be a bare "--"', (longFlag) => {
    expect(customFlagProblem(form({ longFlag }))).toBe(MSG_BARE_LONG_FLAG);
    expect(buildCustomFlag(form({ longFlag }))).toBeNull();
  });

  it.each([
    ['-', undefined],
    ['   ', undefined],
    ['', undefined],
    ['o', '-o'],
    ['-o', '-o'],
    ['--oo', '--oo'],
  ])('short flag %j gives %j', (shortFlag, short) => {
    const record = buildCustomFlag(form({ shortFlag }))!;
    expect(record.short).toBe(short);
    expect('short' in record).toBe(short !== undefined);
  });

  it.each([
    ['number', '1.5', 1.5],
    ['number', '  42abc', 42],
    ['number', '', 0],
    ['number', 'abc', 0],
    ['number', 'Infinity', 0],
    ['boolean', 'true', true],
    ['boolean', 'True', false],
    ['boolean', '', false],
    ['string', '', ''],
    ['file', ' a path ', ' a path '],
    ['directory', 'C:\\models', 'C:\\models'],
  ] as const)('%s default %j gives %j', (controlType, defaultValue, expected) => {
    expect(buildCustomFlag(form({ controlType, defaultValue }))!.defaultValue).toBe(expected);
  });

  it('builds the whole record in field order', () => {
    const record = buildCustomFlag(
      form({
        longFlag: '--my-opt',
        shortFlag: 'm',
        label: ' Label ',
        category: 'gpu',
        controlType: 'number',
        defaultValue: '3',
        description: 'Does\nthings',
      }),
    );
    expect(Object.keys(record!)).toEqual([
      'id',
      'flag',
      'short',
      'name',
      'category',
      'type',
      'description',
      'detailedHelp',
      'defaultValue',
    ]);
    expect(record).toEqual({
      id: 'custom_my_opt',
      flag: '--my-opt',
      short: '-m',
      name: ' Label ',
      category: 'gpu',
      type: 'number',
      description: 'Does\nthings',
      detailedHelp: 'Does\nthings',
      defaultValue: 3,
    });
    expect(buildCustomFlag(form({ description: '' }))).toMatchObject({ description: 'User defined custom flag', detailedHelp: '' });
  });

  it('gives nothing while the long flag or the label is blank', () => {
    expect(buildCustomFlag(form({ longFlag: '   ' }))).toBeNull();
    expect(buildCustomFlag(form({ label: ' \t ' }))).toBeNull();
    expect(buildCustomFlag(form({ label: '' }))).toBeNull();
  });
});

describe('addCustomFlag', () => {
  it('puts the record first, switches it on and stores its default, each from the latest state', () => {
    let flags: readonly FlagDefinition[] = [{ id: 'a', flag: '--a', name: 'A', category: 'model', type: 'string', description: '' }];
    let enabled: Readonly<Record<string, boolean>> = { a: true };
    let values: Readonly<Record<string, number | string | boolean>> = { a: 'x' };
    const model = {
      setFlags: vi.fn((change) => void (flags = typeof change === 'function' ? change(flags) : change)),
      updateEnabledFlags: vi.fn((change) => void (enabled = change(enabled))),
      updateFlagValues: vi.fn((change) => void (values = change(values))),
    };
    const record = buildCustomFlag(form({ longFlag: 'a', controlType: 'number' }))!;
    addCustomFlag(model, record);
    addCustomFlag(model, record);
    expect(flags.map((r) => r.id)).toEqual(['custom_a', 'custom_a', 'a']);
    expect(enabled).toEqual({ a: true, custom_a: true });
    expect(values).toEqual({ a: 'x', custom_a: 0 });
  });
});
