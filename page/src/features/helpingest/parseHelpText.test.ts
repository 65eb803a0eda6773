import { describe, expect, it } from 'vitest';
import { CATEGORIES } from '../../catalogue';
import { inferFlagType } from './inferFlagType';
import { labelFromFlag, normalizeFlag, parseHelpText } from './parseHelpText';
import { readOptionLine } from './optionLine';
// Real `--help` output of llama-server and llama-cli, build 4748.
import cliHelp from './fixtures/help-llama-cli.txt?raw';
import serverHelp from './fixtures/help-llama-server.txt?raw';

const PASTE_EXAMPLE = [
  'usage: llama-server [options]',
  '',
  'options:',
  '  -h, --help            show this help message and exit',
  '  -m, --model FNAME     model path (default: )',
  '  -c, --ctx-size N      size of the prompt context...',
].join('\n');

const byId = (records: ReturnType<typeof parseHelpText>, id: string) => records.find((r) => r.id === id);

describe('parseHelpText on real llama.cpp help texts', () => {
  const server = parseHelpText(serverHelp);
  const cli = parseHelpText(cliHelp);

  it('finds every option line once, in order', () => {
    expect(server).toHaveLength(122);
    expect(cli).toHaveLength(110);
    expect(server.slice(0, 4).map((r) => r.flag)).toEqual(['--version', '--completion-bash', '--verbose-prompt', '--threads']);
    expect(new Set(server.map((r) => r.flag)).size).toBe(server.length);
    const categoryIds = new Set(CATEGORIES.map((c) => c.id));
    for (const r of [...server, ...cli]) {
      expect(categoryIds.has(r.category)).toBe(true);
      expect(['gpu', 'templates']).not.toContain(r.category);
    }
  });

  it('reads a record with its continuation lines in field order', () => {
    const keep = byId(server, 'keep')!;
    expect(Object.keys(keep)).toEqual(['id', 'flag', 'name', 'category', 'type', 'description', 'detailedHelp', 'defaultValue']);
    expect(keep).toEqual({
      id: 'keep',
      flag: '--keep',
      name: 'Keep',
      category: 'context',
      type: 'number',
      description: 'number of tokens to keep from the initial prompt (default: 0, -1 = all)',
      detailedHelp: 'number of tokens to keep from the initial prompt (default: 0, -1 =\nall)',
      defaultValue: 0,
    });
  });

  it.each([
    // id, flag, short, category, type, default, options
    ['ctx_size', '--ctx-size', '-c', 'context', 'number', 0, undefined],
    ['threads', '--threads', '-t', 'performance', 'number', 0, undefined],
    ['cpu_strict', '--cpu-strict', undefined, 'performance', 'enum', '0', ['0', '1']],
    ['cpu_mask_batch', '--cpu-mask-batch', '-Cb', 'context', 'string', '', undefined],
    ['flash_attn', '--flash-attn', '-fa', 'context', 'boolean', false, undefined],
    ['mlock', '--mlock', undefined, 'context', 'string', '', undefined],
    ['model', '--model', '-m', 'performance', 'file', '', undefined],
    ['rerank', '--rerank', '--reranking', 'server', 'boolean', false, undefined],
    ['api_key', '--api-key', undefined, 'embeddings', 'string', '', undefined],
    ['port', '--port', undefined, 'context', 'number', 0, undefined],
    ['path', '--path', undefined, 'context', 'file', '', undefined],
    ['chat_template', '--chat-template', undefined, 'context', 'number', 0, undefined],
    ['draft_n_min', '--draft-n-min', '--draft-min', 'speculative', 'number', 0, undefined],
    ['temp', '--temp', undefined, 'sampling', 'number', 0, undefined],
  ])('server %s', (id, flag, short, category, type, defaultValue, options) => {
    const r = byId(server, id)!;
    expect(r).toBeDefined();
    expect({ flag: r.flag, short: r.short, category: r.category, type: r.type, defaultValue: r.defaultValue, options: r.options }).toEqual({
      flag,
      short,
      category,
      type,
      defaultValue,
      options,
    });
  });

  it('skips lines that do not fit the option form and lets them continue the option before', () => {
    // "-h, --help, --usage", "-ngl, --gpu-layers, --n-gpu-layers N", "--split-mode {none,...}" and
    // "--fim-qwen-1.5b-default" name no option of their own.
    for (const id of ['help', 'usage', 'n_gpu_layers', 'gpu_layers', 'split_mode', 'tensor_split', 'hf_repo', 'rope_scaling']) {
      expect(byId(server, id)).toBeUndefined();
    }
    const listDevices = byId(server, 'list_devices')!;
    expect((listDevices.detailedHelp ?? '').split('\n').slice(0, 4)).toEqual([
      'print list of available devices and exit',
      '-ngl,  --gpu-layers, --n-gpu-layers N   number of layers to store in VRAM',
      '(env: LLAMA_ARG_N_GPU_LAYERS)',
      '-sm,   --split-mode {none,layer,row}    how to split the model across multiple GPUs, one of:',
    ]);
    expect(listDevices.description).toMatch(/^print list of available devices and exit -ngl, {2}--gpu-layers/);
  });

  it.each([
    ['file', '--file', '-f', 'performance', 'file'],
    ['interactive', '--interactive', '-i', 'context', 'string'],
    ['top_nsigma', '--top-nsigma', undefined, 'sampling', 'number'],
  ])('cli %s', (id, flag, short, category, type) => {
    const r = byId(cli, id)!;
    expect([r.flag, r.short, r.category, r.type]).toEqual([flag, short, category, type]);
  });
});

describe('parseHelpText on small texts', () => {
  it('reads the paste area example as three records', () => {
    const records = parseHelpText(PASTE_EXAMPLE);
    expect(records.map((r) => [r.id, r.short, r.category, r.type, r.defaultValue])).toEqual([
      ['help', '-h', 'server', 'string', ''],
      ['model', '-m', 'server', 'file', ''],
      ['ctx_size', '-c', 'context', 'number', 0],
    ]);
  });

  it('reads an enum placeholder with its options and first default', () => {
    const [r] = parseHelpText('-fa,   --flash-attn [on|off|auto]   set flash attention use');
    expect(r).toMatchObject({ id: 'flash_attn', flag: '--flash-attn', short: '-fa', name: 'Flash Attn', type: 'enum', defaultValue: 'on' });
    expect(r.options).toEqual(['on', 'off', 'auto']);
  });

  it('takes a first long flag followed by a comma as the short flag', () => {
    const records = parseHelpText(
      ['--main-opt N        something', '--gpu-layers, --n-gpu-layers N   number of layers', '-ngl, --gpu-layers, --n-gpu-layers N   more'].join('\n'),
    );
    expect(records).toHaveLength(2);
    expect(records[1]).toMatchObject({ short: '--gpu-layers', flag: '--n-gpu-layers', type: 'number' });
    expect(records[1].detailedHelp).toBe('number of layers\n-ngl, --gpu-layers, --n-gpu-layers N   more');
  });

  it.each([
    ['--rope-scaling {none,linear,yarn}    method', null],
    ['--rope-scaling  {none,linear,yarn}   method', { flag: '--rope-scaling', placeholder: '', description: '{none,linear,yarn}   method' }],
    ['----- common params -----', null],
    ['----- sampling -----', { flag: '-----', placeholder: 'sampling', description: '----' }],
    ['--foo:', { flag: '--foo', placeholder: '', description: '' }],
    ['--foo N: the text', { flag: '--foo', placeholder: 'N', description: 'the text' }],
    ['--foo - the text', { flag: '--foo', placeholder: '', description: 'the text' }],
    ['--foo N one blank', null],
    ['--foo', null],
    ['--foo N', null],
    // Runs are read whole: never "--foo" + "-bar", never placeholder "abc" + "-def".
    ['--foo-bar baz', null],
    ['--foo abc-def', null],
    ['--foo abc-def  text', { flag: '--foo', placeholder: 'abc-def', description: 'text' }],
    ['--lora-scaled FNAME SCALE   path', null],
    ['--dev <a,b>   list', null],
    ['-x,--foo  text', null],
    ['- does not print', null],
  ])('option line form: %j', (line, expected) => {
    const read = readOptionLine(line);
    if (expected === null) expect(read).toBeNull();
    else expect({ flag: read?.flag, placeholder: read?.placeholder, description: read?.description }).toEqual(expected);
  });

  it('gives an empty description the fallback and lets nothing continue it', () => {
    const [r] = parseHelpText('--foo:\n   more words here\n');
    expect(r).toMatchObject({ description: 'Custom flag argument', detailedHelp: '' });
  });

  it('ends an option at a blank line, keeps the first of a long flag, and handles CRLF', () => {
    const text = '--alpha N   first\r\n   second line\r\n\r\n   stray text\r\n----- sampling -----\r\n--alpha STRING   again\r\n--beta   b\r\n';
    const records = parseHelpText(text);
    expect(records.map((r) => [r.flag, r.detailedHelp, r.category])).toEqual([
      ['--alpha', 'first\nsecond line', 'custom'],
      ['-----', '----', 'sampling'],
      ['--beta', 'b', 'sampling'],
    ]);
  });

  it('files an option under a word of its own line and the options after a word in a description', () => {
    const records = parseHelpText(['--a   plain', '--b   uses the http: port', '--c   next', '--d   sampler order'].join('\n'));
    expect(records.map((r) => r.category)).toEqual(['custom', 'server', 'server', 'sampling']);
  });

  it('gives an empty list for a text without option lines', () => {
    expect(parseHelpText('')).toEqual([]);
    expect(parseHelpText('usage: llama-server [options]\n\nno options here')).toEqual([]);
  });
});

describe('inferFlagType', () => {
  it.each([
    ['STRING', '--alias', 'set alias', 'string'],
    ['PORT', '--alias', 'x', 'number'],
    ['HOST', '--alias', 'x', 'string'],
    ['FNAME', '--alias', 'x', 'file'],
    ['N', '--alias', 'x', 'number'],
    ['', '--no-thing', 'do not', 'boolean'],
    ['', '--enable-thing', 'x', 'boolean'],
    ['', '--mlock', 'force system to keep model in RAM', 'string'],
    ['', '--foo', 'Toggle the thing', 'boolean'],
    ['PATH', '--models-dir', 'directory of models', 'file'],
    ['PATH', '--static-path', 'directory to serve', 'directory'],
    ['X', '--cache-path-dir', 'x', 'string'],
    ['PATH', '--cache-path-dir', 'x', 'directory'],
    ['X', '--path-file-dir', 'x', 'file'],
    ['JINJA_TEMPLATE', '--chat-template', 'x', 'number'],
    ['N', '--no-mmproj', 'disable', 'file'],
    ['|', '--foo', 'x', 'string'],
    ['[|]', '--foo', 'enable', 'string'],
  ])('%j %j %j gives %s', (p, f, d, type) => {
    expect(inferFlagType(p, f, d)).toEqual({ type });
  });

  it('reads enum options lower-cased, without brackets and empty pieces', () => {
    expect(inferFlagType('<0|1>', '--x', '')).toEqual({ type: 'enum', options: ['0', '1'] });
    expect(inferFlagType('[On||OFF|]', '--x', '')).toEqual({ type: 'enum', options: ['on', 'off'] });
  });
});

describe('labelFromFlag and normalizeFlag', () => {
  it.each([
    ['--ctx-size', 'Ctx Size'],
    ['--n-gpu-layers', 'N Gpu Layers'],
    ['--no-mmap', 'No Mmap'],
    ['--hf-repo-V', 'Hf Repo V'],
    ['--x', 'X'],
  ])('%s gives %s', (flag, label) => {
    expect(labelFromFlag(flag)).toBe(label);
  });

  const draft = { id: 'x', flag: '--x', name: 'X', category: 'model', description: '', detailedHelp: '' };
  it.each([
    ['boolean', undefined, false],
    ['number', undefined, 0],
    ['enum', ['b', 'a'], 'b'],
    ['enum', [], ''],
    ['string', undefined, ''],
    ['file', undefined, ''],
  ] as const)('a %s record defaults to %j', (type, options, expected) => {
    const r = normalizeFlag({ ...draft, type, ...(options ? { options } : {}) }, 'server');
    expect(r.defaultValue).toEqual(expected);
    expect(r.category).toBe('model');
    expect(r.description).toBe('Custom flag argument');
    expect(r.detailedHelp).toBe('');
  });
});
