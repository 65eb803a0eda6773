import { describe, expect, it, vi } from 'vitest';
import { DEFAULT_FLAGS, PRESETS } from '../catalogue';
import type { FlagDefinition } from '../catalogue';
import type { ValueModel } from '../model/types';
import { buildExport, launchScript } from './buildExport';
import { exportScript } from './exportScript';
import type { ExportDeps } from './exportScript';
import type { SaveRequest } from '../bridge';
import { ScriptBuildError, batWord, cmdLiteral, ps1Word, shWord } from './quoting';

const NOW = new Date(Date.UTC(2026, 0, 2, 3, 4, 5, 67));
const FIRST_ARGS =
  '--n-gpu-layers 99 --flash-attn on --ctx-size 8192 --batch-size 2048 --ubatch-size 512 --cont-batching ' +
  '--host 127.0.0.1 --port 8080 --parallel 1 --temp 0.7 --min-p 0.05';

const firstRun: ValueModel = {
  binaryPath: '',
  flags: DEFAULT_FLAGS,
  flagValues: PRESETS[0].values,
  enabledFlags: PRESETS[0].enabledFlags,
};

function model(over: Partial<ValueModel>): ValueModel {
  return { ...firstRun, ...over };
}

function custom(id: string): FlagDefinition {
  return { id, flag: `--${id}`, name: id, category: 'custom', type: 'string', description: '' };
}

/** A model whose only option is --v with the given text. */
function oneValue(text: string, binaryPath = ''): ValueModel {
  return { binaryPath, flags: [custom('v')], flagValues: { v: text }, enabledFlags: { v: true } };
}

const commandLine = (kind: 'bat' | 'ps1' | 'sh', m: ValueModel): string => {
  const lines = buildExport(kind, m, NOW).content.split(kind === 'sh' ? '\n' : '\r\n');
  return kind === 'bat' ? lines[3] : kind === 'ps1' ? lines[2] : lines[3];
};

describe('launcher scripts', () => {
  it('writes the batch script with CR LF after every line', () => {
    const file = buildExport('bat', firstRun, NOW);
    expect(file.content).toBe(
      `@echo off\r\nsetlocal DisableDelayedExpansion\r\necho Starting llama.cpp...\r\n"llama-server.exe" ${FIRST_ARGS}\r\npause\r\n`,
    );
    expect(file.fileName).toBe('run_orvane.bat');
    expect(file.filters).toEqual([{ name: 'BAT', extensions: ['bat'] }]);
  });

  it('writes the PowerShell script with CR LF and the call operator', () => {
    const file = buildExport('ps1', model({ binaryPath: 'C:\\llama\\llama-server.exe' }), NOW);
    expect(file.content).toBe(
      '# llama.cpp PowerShell Launcher\r\nWrite-Host "Starting llama.cpp..." -ForegroundColor Cyan\r\n' +
        `& "C:\\llama\\llama-server.exe" ${FIRST_ARGS}\r\n`,
    );
    expect(file.filters).toEqual([{ name: 'PS1', extensions: ['ps1'] }]);
  });

  it('writes the shell script with LF, naming llama-server.exe when nothing is chosen', () => {
    const file = buildExport('sh', firstRun, NOW);
    expect(file.content).toBe(`#!/bin/bash\n# llama.cpp Bash Launcher\necho "Starting llama.cpp..."\n"llama-server.exe" ${FIRST_ARGS}\n`);
    expect(file.content).not.toContain('\r');
    expect(file.fileName).toBe('run_orvane.sh');
  });

  it('keeps the blank after the executable when no option is on', () => {
    for (const kind of ['bat', 'ps1', 'sh'] as const) {
      expect(commandLine(kind, model({ enabledFlags: {} }))).toBe(kind === 'ps1' ? '& "llama-server.exe" ' : '"llama-server.exe" ');
    }
  });

  it('quotes an executable or value with blanks and leaves plain ones bare', () => {
    const m: ValueModel = {
      binaryPath: 'C:\\Program Files\\llama\\llama-server.exe',
      flags: DEFAULT_FLAGS,
      flagValues: { model: 'D:\\My Models\\qwen 7b.gguf', alias: 'my-model', n_gpu_layers: -1 },
      enabledFlags: { model: true, alias: true, n_gpu_layers: true },
    };
    const expected =
      '"C:\\Program Files\\llama\\llama-server.exe" --model "D:\\My Models\\qwen 7b.gguf" --alias my-model --n-gpu-layers -1';
    expect(commandLine('bat', m)).toBe(expected);
    expect(commandLine('ps1', m)).toBe(`& ${expected}`);
    expect(commandLine('sh', { ...m, binaryPath: '/opt/llama/llama-server' })).toBe(
      '"/opt/llama/llama-server" --model \'D:\\My Models\\qwen 7b.gguf\' --alias my-model --n-gpu-layers -1',
    );
  });

  it('leaves out server-only options for a cli executable', () => {
    const line = commandLine('sh', model({ binaryPath: '/opt/llama/llama-cli' }));
    expect(line).not.toMatch(/--host|--port|--parallel/);
    expect(line.startsWith('"/opt/llama/llama-cli" --n-gpu-layers 99')).toBe(true);
  });

  it.each([
    ['tab\there', `'tab\there'`, `'tab\there'`, '"tab\there"'],
    ['say "hi"', `'say "hi"'`, `'say "hi"'`, '"say \\"hi\\""'],
    ["it's", `'it'\\''s'`, `'it''s'`, '"it\'s"'],
    ['%PATH%', `'%PATH%'`, `'%PATH%'`, '"%%PATH%%"'],
    ['$HOME', `'$HOME'`, `'$HOME'`, '"$HOME"'],
    ['a&b', `'a&b'`, `'a&b'`, '"a&b"'],
    ['C:\\my dir\\', `'C:\\my dir\\'`, '"C:\\my dir\\"', '"C:\\my dir\\\\"'],
    ['x"&calc&"', `'x"&calc&"'`, `'x"&calc&"'`, '"x\\"^&calc^&\\""'],
    ['-0.5', '-0.5', `'-0.5'`, '-0.5'],
    ['--', '--', `'--'`, '--'],
    ['it\u2019s', `'it\u2019s'`, `'it\u2019\u2019s'`, '"it\u2019s"'],
  ])('quotes %j for each shell', (text, sh, ps1, bat) => {
    expect(shWord(text)).toBe(sh);
    expect(ps1Word(text)).toBe(ps1);
    expect(cmdLiteral(batWord(text))).toBe(bat);
  });

  it('marks scripts beyond ASCII so Windows shells read them as UTF-8', () => {
    const m = oneValue('C:\\Users\\Jürgen\\m.gguf');
    const bat = buildExport('bat', m, NOW).content.split('\r\n');
    expect(bat.slice(0, 4)).toEqual(['@echo off', 'setlocal DisableDelayedExpansion', 'chcp 65001 >nul', 'echo Starting llama.cpp...']);
    expect(buildExport('ps1', m, NOW).content.startsWith('\uFEFF# llama.cpp PowerShell Launcher\r\n')).toBe(true);
    expect(buildExport('sh', m, NOW).content.startsWith('#!/bin/bash\n')).toBe(true);
  });

  it('refuses what a script cannot carry, with the reason', () => {
    expect(() => buildExport('bat', oneValue('line one\nline two'), NOW)).toThrow(/line break/);
    expect(() => buildExport('bat', oneValue('x'.repeat(9000)), NOW)).toThrow(/8191/);
    expect(() => launchScript('sh', 'x', ['a\0b'])).toThrow(ScriptBuildError);
    expect(buildExport('sh', oneValue('line one\nline two'), NOW).content).toContain("--v 'line one\nline two'\n");
  });
});

describe('profile', () => {
  it('writes the members in order with two-space indent, LF, no secrets and no final line end', () => {
    const m: ValueModel = {
      binaryPath: 'C:\\llama\\llama-server.exe',
      flags: DEFAULT_FLAGS,
      flagValues: { api_key: 'sk-1', temp: 0.7, model: 'C:\\models\\ĉäß.gguf', hf_token: 'hf', ghost: true },
      enabledFlags: { temp: true, api_key: true },
    };
    const file = buildExport('json', m, NOW);
    expect(file.content).toBe(
      '{\n  "binaryPath": "C:\\\\llama\\\\llama-server.exe",\n  "flagValues": {\n    "temp": 0.7,\n' +
        '    "model": "C:\\\\models\\\\ĉäß.gguf",\n    "ghost": true\n  },\n  "enabledFlags": {\n    "temp": true,\n' +
        '    "api_key": true\n  },\n  "timestamp": "2026-01-02T03:04:05.067Z"\n}',
    );
    expect(file).toMatchObject({ fileName: 'run_orvane.json', filters: [{ name: 'JSON', extensions: ['json'] }] });
  });

  it('writes an empty path and {} after a reset', () => {
    const profile = JSON.parse(buildExport('json', model({ enabledFlags: {} }), NOW).content);
    expect(profile.binaryPath).toBe('');
    expect(profile.enabledFlags).toEqual({});
    expect(profile.flagValues).toEqual(PRESETS[0].values);
    expect(buildExport('json', model({ enabledFlags: {} }), NOW).content).toContain('"enabledFlags": {},');
  });
});

describe('exportScript', () => {
  function deps(answer: string | null, host: boolean) {
    return {
      saveFile: vi.fn(async (_request: SaveRequest): Promise<string | null> => answer),
      hasHost: vi.fn(() => host),
      download: vi.fn((_fileName: string, _content: string) => undefined),
      alert: vi.fn((_text: string) => undefined),
      now: vi.fn(() => NOW),
    } satisfies ExportDeps;
  }

  it('hands the save request to the host and stops when it saved', async () => {
    const d = deps('/home/u/run_orvane.sh', true);
    await exportScript('sh', firstRun, d);
    expect(d.saveFile).toHaveBeenCalledWith({
      defaultPath: 'run_orvane.sh',
      content: buildExport('sh', firstRun, NOW).content,
      filters: [{ name: 'SH', extensions: ['sh'] }],
    });
    expect(d.download).not.toHaveBeenCalled();
  });

  it('starts no download when a host answered nothing (cancelled)', async () => {
    const d = deps(null, true);
    await exportScript('bat', firstRun, d);
    expect(d.download).not.toHaveBeenCalled();
  });

  it('downloads only when there is no host at all', async () => {
    const d = deps(null, false);
    await exportScript('json', firstRun, d);
    expect(d.download).toHaveBeenCalledWith('run_orvane.json', buildExport('json', firstRun, NOW).content);
  });

  it('tells the user why a script cannot be written and saves nothing', async () => {
    const d = deps(null, false);
    await exportScript('bat', oneValue('a\nb'), d);
    expect(d.alert).toHaveBeenCalledWith(expect.stringMatching(/^Could not export run_orvane\.bat: .*line break/));
    expect(d.saveFile).not.toHaveBeenCalled();
    expect(d.download).not.toHaveBeenCalled();
  });

  it('lets a failing save reach the caller', async () => {
    const d = deps(null, true);
    d.saveFile.mockRejectedValueOnce(new Error('disk full'));
    await expect(exportScript('sh', firstRun, d)).rejects.toThrow('disk full');
  });
});
