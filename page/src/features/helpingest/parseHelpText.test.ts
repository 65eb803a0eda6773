import { describe, expect, it } from 'vitest';
import { CATEGORIES } from '../../catalogue';
import { inferFlagType } from './inferFlagType';
import { labelFromFlag, normalizeFlag, parseHelpText } from './parseHelpText';
import { readOptionLine } from './optionLine';
// Real `--help` output of llama-server and llama-cli, build 4748 and a build of August 2026.
import cliHelp from './fixtures/b4748/help-llama-cli.txt?raw';
import serverHelp from './fixtures/b4748/help-llama-server.txt?raw';
import todayCliHelp from './fixtures/2026-08/help-llama-cli.txt?raw';
import todayServerHelp from './fixtures/2026-08/help-llama-server.txt?raw';

const PASTE_EXAMPLE = [
  'usage: llama-server [options]',
  '',
  'options:',
  '  -h, --help            show this help message and exit',
  '  -m, --model FNAME     model path (default: )',
  '  -c, --ctx-size N      size of the prompt context...',
].join('\n');

const byId = (records: ReturnType<typeof parseHelpText>, id: string) => records.find((r) => r.id === id);

/** The option lines of a real help text: a flag form at the start of the line (rule lines are not). */
const optionLines = (text: string) => text.split('\n').filter((line) => /^--?[A-Za-z0-9]/.test(line));
const formsOf = (line: string) => /^(?:-[\w.-]+,\s*)*-[\w.-]+/.exec(line)![0];
const longForms = (line: string) => formsOf(line).match(/--[\w.-]+/g)!;
/** The lines of the options that print something and exit: `--help`, `--version` and the like. */
const printsAndExits = (line: string) => /--(help|version|completion-bash|cache-list|list-devices)\b/.test(formsOf(line));

describe('parseHelpText on real llama.cpp help texts', () => {
  const server = parseHelpText(serverHelp);
  const cli = parseHelpText(cliHelp);

  it.each([
    ['b4748 llama-server', serverHelp, server, 4],
    ['b4748 llama-cli', cliHelp, cli, 4],
    ['2026-08 llama-server', todayServerHelp, parseHelpText(todayServerHelp), 5],
    ['2026-08 llama-cli', todayCliHelp, parseHelpText(todayCliHelp), 5],
  ] as const)('%s: one record per option line, in the lines order, but for those that print and exit', (_name, text, records, printing) => {
    const lines = optionLines(text);
    const kept = lines.filter((line) => !printsAndExits(line));
    expect(lines.length - kept.length).toBe(printing);
    expect(records).toHaveLength(kept.length);
    records.forEach((r, i) => expect(r.aliases ?? [r.flag]).toEqual(longForms(kept[i])));
    const categoryIds = new Set(CATEGORIES.map((c) => c.id));
    for (const r of records) {
      expect(categoryIds.has(r.category)).toBe(true);
      expect(r.flag).toMatch(/^--[A-Za-z0-9]/);
    }
  });

  it('reads a record with its continuation lines in field order', () => {
    const keep = byId(server, 'keep')!;
    expect(Object.keys(keep)).toEqual(['id', 'flag', 'name', 'category', 'type', 'description', 'detailedHelp', 'defaultValue']);
    expect(keep).toEqual({
      id: 'keep',
      flag: '--keep',
      name: 'Keep',
      category: 'custom',
      type: 'number',
      description: 'number of tokens to keep from the initial prompt (default: 0, -1 = all)',
      detailedHelp: 'number of tokens to keep from the initial prompt (default: 0, -1 =\nall)',
      defaultValue: 0,
    });
  });

  it.each([
    // id, flag, short, category, type, default, options
    ['threads', '--threads', '-t', 'performance', 'number', -1, undefined],
    ['threads_batch', '--threads-batch', '-tb', 'performance', 'number', 0, undefined],
    ['cpu_range', '--cpu-range', '-Cr', 'custom', 'string', '', undefined],
    ['cpu_strict', '--cpu-strict', undefined, 'custom', 'enum', '0', ['0', '1']],
    ['poll', '--poll', undefined, 'custom', 'number', 50, undefined],
    ['ctx_size', '--ctx-size', '-c', 'context', 'number', 4096, undefined],
    ['n_predict', '--n-predict', '-n', 'custom', 'number', -1, undefined],
    ['flash_attn', '--flash-attn', '-fa', 'custom', 'boolean', false, undefined],
    ['escape', '--escape', '-e', 'custom', 'boolean', true, undefined],
    ['rope_scaling', '--rope-scaling', undefined, 'custom', 'enum', 'none', ['none', 'linear', 'yarn']],
    ['yarn_beta_fast', '--yarn-beta-fast', undefined, 'custom', 'number', 32, undefined],
    [
      'cache_type_k',
      '--cache-type-k',
      '-ctk',
      'context',
      'enum',
      'f16',
      ['f32', 'f16', 'bf16', 'q8_0', 'q4_0', 'q4_1', 'iq4_nl', 'q5_0', 'q5_1'],
    ],
    ['numa', '--numa', undefined, 'custom', 'enum', 'distribute', ['distribute', 'isolate', 'numactl']],
    ['mlock', '--mlock', undefined, 'custom', 'boolean', false, undefined],
    ['device', '--device', '-dev', 'custom', 'string', '', undefined],
    ['n_gpu_layers', '--n-gpu-layers', '-ngl', 'custom', 'number', 0, undefined],
    ['split_mode', '--split-mode', '-sm', 'custom', 'enum', 'none', ['none', 'layer', 'row']],
    ['check_tensors', '--check-tensors', undefined, 'custom', 'boolean', false, undefined],
    ['lora_scaled', '--lora-scaled', undefined, 'custom', 'file', '', undefined],
    ['model', '--model', '-m', 'custom', 'file', '', undefined],
    ['model_url', '--model-url', '-mu', 'custom', 'string', '', undefined],
    ['hf_repo', '--hf-repo', '-hf', 'custom', 'string', '', undefined],
    ['log_colors', '--log-colors', undefined, 'logging', 'boolean', false, undefined],
    ['samplers', '--samplers', undefined, 'sampling', 'string', 'penalties;dry;top_k;typ_p;top_p;min_p;xtc;temperature', undefined],
    ['sampler_seq', '--sampler-seq', '--sampling-seq', 'sampling', 'string', 'edkypmxt', undefined],
    ['ignore_eos', '--ignore-eos', undefined, 'sampling', 'boolean', false, undefined],
    ['xtc_threshold', '--xtc-threshold', undefined, 'sampling', 'number', 0.1, undefined],
    ['dry_base', '--dry-base', undefined, 'sampling', 'number', 1.75, undefined],
    ['logit_bias', '--logit-bias', '-l', 'sampling', 'string', '', undefined],
    ['special', '--special', '-sp', 'custom', 'boolean', false, undefined],
    ['pooling', '--pooling', undefined, 'embeddings', 'enum', 'none', ['none', 'mean', 'cls', 'last', 'rank']],
    ['host', '--host', undefined, 'custom', 'string', '127.0.0.1', undefined],
    ['port', '--port', undefined, 'custom', 'number', 8080, undefined],
    ['path', '--path', undefined, 'custom', 'directory', '', undefined],
    ['embeddings', '--embeddings', '--embedding', 'embeddings', 'boolean', false, undefined],
    ['api_key', '--api-key', undefined, 'custom', 'string', '', undefined],
    ['slots', '--slots', undefined, 'custom', 'boolean', false, undefined],
    ['reasoning_format', '--reasoning-format', undefined, 'custom', 'string', '', undefined],
    ['chat_template', '--chat-template', undefined, 'custom', 'string', '', undefined],
    ['draft_n', '--draft-n', '--draft-max', 'speculative', 'number', 16, undefined],
    ['fim_qwen_1.5b_default', '--fim-qwen-1.5b-default', undefined, 'custom', 'boolean', false, undefined],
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

  it('keeps every long form of a line and the text of lines whose description starts on the next line', () => {
    expect(byId(server, 'n_gpu_layers')!.aliases).toEqual(['--gpu-layers', '--n-gpu-layers']);
    expect(byId(server, 'draft_n')!.aliases).toEqual(['--draft-max', '--draft', '--draft-n']);
    expect(byId(server, 'model')!.aliases).toBeUndefined();
    const modelUrl = byId(server, 'model_url')!;
    expect(modelUrl.detailedHelp).toBe('model download url (default: unused)\n(env: LLAMA_ARG_MODEL_URL)');
    const hfRepo = byId(server, 'hf_repo')!;
    expect(hfRepo.detailedHelp?.split('\n')[0]).toBe('Hugging Face model repository; quant is optional, case-insensitive,');
    expect(hfRepo.description).toContain('example: unsloth/phi-4-GGUF:q4_k_m (default: unused)');
    // An indented line that names a flag ("--hf-repo (default: unused)") continues the option above it.
    expect(byId(server, 'hf_repo_draft')!.description).toBe(
      'Same as --hf-repo, but for the draft model (default: unused) (env: LLAMA_ARG_HFD_REPO)',
    );
    expect(byId(server, 'numa')!.detailedHelp?.split('\n')[1]).toBe('- distribute: spread execution evenly over all nodes');
  });

  it("takes the category from the headings and an option's own line, never from an earlier description", () => {
    // "--prio" says "thread" in its own line; "--poll" after it is not carried along.
    expect(['prio', 'poll'].map((id) => byId(server, id)!.category)).toEqual(['performance', 'custom']);
    // "--numa" mentions threads in its continuation lines; "--device" after it stays in its section.
    expect(byId(server, 'device')!.category).toBe('custom');
    // The heading after the sampling section files what follows under no category of its own.
    expect(['no_context_shift', 'special', 'alias'].map((id) => byId(server, id)!.category)).toEqual(['context', 'custom', 'custom']);
  });

  it.each([
    ['file', '--file', '-f', 'custom', 'file'],
    ['interactive', '--interactive', '-i', 'custom', 'boolean'],
    ['no_conversation', '--no-conversation', '-no-cnv', 'custom', 'boolean'],
    ['top_nsigma', '--top-nsigma', undefined, 'sampling', 'number'],
    ['simple_io', '--simple-io', undefined, 'custom', 'boolean'],
  ])('cli %s', (id, flag, short, category, type) => {
    const r = byId(cli, id)!;
    expect([r.flag, r.short, r.category, r.type]).toEqual([flag, short, category, type]);
  });
});

describe("parseHelpText on today's llama-server help", () => {
  const today = parseHelpText(todayServerHelp);

  it.each([
    // id, flag, offFlag, short, default
    ['context_shift', '--context-shift', '--no-context-shift', undefined, false],
    ['jinja', '--jinja', '--no-jinja', undefined, true],
    ['kv_offload', '--kv-offload', '--no-kv-offload', '-kvo', true],
    ['webui', '--webui', '--no-webui', '--ui', true],
    ['mmproj_auto', '--mmproj-auto', '--no-mmproj-auto', undefined, true],
    ['perf', '--perf', '--no-perf', undefined, false],
    ['cont_batching', '--cont-batching', '--no-cont-batching', '-cb', true],
    // "enabled if number of slots is auto": no default to take.
    ['kv_unified', '--kv-unified', '--no-kv-unified', '-kvu', undefined],
    ['mmap', '--mmap', '--no-mmap', undefined, undefined],
  ])('a line with both forms gives one paired option: %s', (id, flag, offFlag, short, defaultValue) => {
    const r = byId(today, id)!;
    expect({ type: r.type, flag: r.flag, offFlag: r.offFlag, short: r.short, defaultValue: r.defaultValue }).toEqual({
      type: 'paired',
      flag,
      offFlag,
      short,
      defaultValue,
    });
    expect(today.some((other) => other.flag === offFlag)).toBe(false);
  });

  it.each([
    ['reasoning', ['on', 'off', 'auto'], 'auto'],
    ['log_colors', ['on', 'off', 'auto'], 'auto'],
    ['flash_attn', ['on', 'off', 'auto'], 'auto'],
    ['fit', ['on', 'off'], 'on'],
    ['split_mode', ['none', 'layer', 'row', 'tensor'], 'none'],
    ['load_mode', ['none', 'mmap', 'mlock', 'mmap+mlock', 'dio'], 'mmap'],
  ])('reads the choices and the quoted or stated default of %s', (id, options, defaultValue) => {
    expect(byId(today, id)).toMatchObject({ type: 'enum', options, defaultValue });
  });

  it('reads a placeholder with blanks inside its brackets, the description on the next line', () => {
    const r = byId(today, 'override_tensor')!;
    expect(r).toMatchObject({ flag: '--override-tensor', short: '-ot', type: 'string', defaultValue: '' });
    expect(r.detailedHelp).toBe('override tensor buffer type\n(env: LLAMA_ARG_OVERRIDE_TENSOR)');
    expect(byId(today, 'override_tensor_draft')?.description).toBe('override tensor buffer type for draft model');
  });

  it('keeps a description going over a line of blanks, and leaves out what only prints and exits', () => {
    expect(byId(today, 'load_mode')!.detailedHelp!.split('\n').at(-1)).toBe('(env: LLAMA_ARG_LOAD_MODE)');
    for (const id of ['help', 'usage', 'version', 'cache_list', 'completion_bash', 'list_devices'])
      expect(byId(today, id), id).toBeUndefined();
    // "then exit when done" describes a run, not a print.
    expect(byId(parseHelpText(todayCliHelp), 'single_turn')).toMatchObject({ type: 'boolean' });
  });
});

describe('parseHelpText on small texts', () => {
  it('reads the paste area example as two records: its --help only prints and exits', () => {
    const records = parseHelpText(PASTE_EXAMPLE);
    expect(records.map((r) => [r.id, r.short, r.category, r.type, r.defaultValue])).toEqual([
      ['model', '-m', 'custom', 'file', ''],
      ['ctx_size', '-c', 'context', 'number', 0],
    ]);
  });

  it('reads an enum placeholder with its options and its stated or first default', () => {
    const [r, s] = parseHelpText('-fa,   --flash-attn [on|off|auto]   set flash attention use (default: auto)\n--sm {A,B}  split');
    expect(r).toMatchObject({
      id: 'flash_attn',
      flag: '--flash-attn',
      short: '-fa',
      name: 'Flash Attn',
      type: 'enum',
      defaultValue: 'auto',
    });
    expect(r.options).toEqual(['on', 'off', 'auto']);
    expect(s).toMatchObject({ type: 'enum', options: ['a', 'b'], defaultValue: 'a' });
  });

  it('reads one, two and three forms; the last long form names the record', () => {
    const records = parseHelpText(
      [
        '--main-opt N        something',
        '--gpu-layers, --n-gpu-layers N   number of layers',
        '-ngl, --gpu-layers, --n-gpu-layers N   more',
      ].join('\n'),
    );
    expect(records).toHaveLength(2);
    expect(records[1]).toMatchObject({
      short: '--gpu-layers',
      flag: '--n-gpu-layers',
      type: 'number',
      aliases: ['--gpu-layers', '--n-gpu-layers'],
    });
    // The third line's long forms are taken already: it gives no record.
    expect(records[1].detailedHelp).toBe('number of layers');
  });

  it.each([
    ['--rope-scaling {none,linear,yarn}    method', { flag: '--rope-scaling', placeholder: '{none,linear,yarn}', description: 'method' }],
    [
      '--rope-scaling  {none,linear,yarn}   method',
      { flag: '--rope-scaling', placeholder: '', description: '{none,linear,yarn}   method' },
    ],
    ['----- common params -----', null],
    ['----- sampling -----', null],
    ['--foo:', { flag: '--foo', placeholder: '', description: '' }],
    ['--foo N : the text', { flag: '--foo', placeholder: 'N', description: 'the text' }],
    ['--foo - the text', { flag: '--foo', placeholder: '', description: 'the text' }],
    ['--foo N one blank', null],
    ['--foo', { flag: '--foo', placeholder: '', description: '' }],
    ['--foo N', { flag: '--foo', placeholder: 'N', description: '' }],
    ['--foo-bar baz', null],
    ['--foo abc-def  text', { flag: '--foo', placeholder: 'abc-def', description: 'text' }],
    ['--lora-scaled FNAME SCALE   path', { flag: '--lora-scaled', placeholder: 'FNAME SCALE', description: 'path' }],
    ['-hf,   -hfr, --hf-repo <user>/<model>[:quant]', { flag: '--hf-repo', placeholder: '<user>/<model>[:quant]', description: '' }],
    ['-l, --logit-bias TOKEN_ID(+/-)BIAS   bias', { flag: '--logit-bias', placeholder: 'TOKEN_ID(+/-)BIAS', description: 'bias' }],
    ['--logit-bias EOS-inf)', null],
    ['-x,--foo  text', { flag: '--foo', placeholder: '', description: 'text' }],
    ['-x, text', null],
    ['- does not print', null],
  ])('option line form: %j', (line, expected) => {
    const read = readOptionLine(line);
    if (expected === null) expect(read).toBeNull();
    else expect({ flag: read?.flag, placeholder: read?.placeholder, description: read?.description }).toEqual(expected);
  });

  it('gives an empty description the fallback; only deeper indented lines continue it', () => {
    expect(parseHelpText('--foo:\nmore words here\n')[0]).toMatchObject({ description: 'Custom flag argument', detailedHelp: '' });
    expect(parseHelpText('--foo X\n     more words\n')[0]).toMatchObject({ description: 'more words', detailedHelp: 'more words' });
  });

  it('ends an option at a blank line, keeps the first of a long flag, and handles CRLF', () => {
    const text =
      '--alpha N   first\r\n   second line\r\n\r\n   stray text\r\n----- sampling -----\r\n--alpha STRING   again\r\n--beta   b\r\n';
    const records = parseHelpText(text);
    expect(records.map((r) => [r.flag, r.detailedHelp, r.category])).toEqual([
      ['--alpha', 'first\nsecond line', 'custom'],
      ['--beta', 'b', 'sampling'],
    ]);
  });

  it('files an option under a word of its own line only', () => {
    const records = parseHelpText(
      ['--a   plain', '--b   uses the http: port', '     and the sampler', '--c   next', '--d   sampler order'].join('\n'),
    );
    expect(records.map((r) => r.category)).toEqual(['custom', 'server', 'custom', 'sampling']);
  });

  it('gives an empty list for a text without option lines', () => {
    expect(parseHelpText('')).toEqual([]);
    expect(parseHelpText('usage: llama-server [options]\n\nno options here\n----- rule -----')).toEqual([]);
  });
});

describe('inferFlagType', () => {
  it.each([
    ['STRING', '--alias', 'set alias', 'string'],
    ['PORT', '--port', 'x', 'number'],
    ['HOST', '--host', 'x', 'string'],
    ['FNAME', '--alias', 'x', 'file'],
    ['JINJA_TEMPLATE_FILE', '--chat-template-file', 'x', 'file'],
    ['N', '--alias', 'x', 'number'],
    ['P', '--draft-p-min', 'x', 'number'],
    ['<0...100>', '--poll', 'x', 'number'],
    ['CTX_SIZE', '--foo', 'x', 'number'],
    ['', '--no-thing', 'do not', 'boolean'],
    ['', '--mlock', 'force system to keep model in RAM', 'boolean'],
    ['PATH', '--models-dir', 'directory of models', 'directory'],
    ['PATH', '--slot-save-path', 'path to save slot kv cache', 'directory'],
    ['PATH', '--file-path', 'x', 'file'],
    ['MODEL_URL', '--model-url', 'x', 'string'],
    ['JINJA_TEMPLATE', '--chat-template', 'x', 'string'],
    ['KEY=TYPE:VALUE', '--override-kv', 'x', 'string'],
    ['N0,N1,N2,...', '--tensor-split', 'x', 'string'],
    ['|', '--foo', 'x', 'string'],
  ])('%j %j %j gives %s', (p, f, d, type) => {
    expect(inferFlagType(p, f, d)).toEqual({ type });
  });

  it('reads enum options lower-cased, without brackets and empty pieces', () => {
    expect(inferFlagType('<0|1>', '--x', '')).toEqual({ type: 'enum', options: ['0', '1'] });
    expect(inferFlagType('[On||OFF|]', '--x', '')).toEqual({ type: 'enum', options: ['on', 'off'] });
    expect(inferFlagType('{none,Layer,row}', '--x', '')).toEqual({ type: 'enum', options: ['none', 'layer', 'row'] });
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

  it.each([
    ['number', 'temperature (default: 0.8)', 0.8],
    ['number', 'size (default: 4096, 0 = loaded from model)', 4096],
    ['number', 'polling (0 - no polling, default: 50)', 50],
    ['number', 'threads (default: same as --threads)', 0],
    ['number', 'base (default: loaded from model)', 0],
    ['boolean', 'escapes (default: true)', true],
    ['boolean', 'batching (default: enabled)', false],
    ['string', 'listen (default: 127.0.0.1)', '127.0.0.1'],
    ['string', 'mask (default: "")', ''],
    ['string', 'key (default: none)', ''],
    ['string', 'format (default: deepseek; allowed values: deepseek, none)', ''],
    ['file', 'model (default: unused)', ''],
  ] as const)('a %s record with %j defaults to %j', (type, description, expected) => {
    expect(normalizeFlag({ ...draft, type, description, detailedHelp: description }, 'server').defaultValue).toEqual(expected);
  });
});
