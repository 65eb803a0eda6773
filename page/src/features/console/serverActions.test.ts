import { describe, expect, it, vi } from 'vitest';
import { DEFAULT_FLAGS } from '../../catalogue';
import type { ValueModel } from '../../model/types';
import { MSG_LAUNCH_WITHOUT_MODEL, MSG_SELECT_BINARY, runStart, runStop } from './serverActions';
import type { ServerActionDeps } from './serverActions';

const BINARY = 'C:\\llama\\llama-server.exe';

function model(values: Record<string, string>, enabled: Record<string, boolean>, binaryPath = BINARY): ValueModel {
  return { binaryPath, flags: DEFAULT_FLAGS, flagValues: values, enabledFlags: enabled };
}

function deps(over: Partial<ServerActionDeps> = {}) {
  const start = { started: vi.fn(), notStarted: vi.fn() };
  const d = {
    startProcess: vi.fn(async () => ({ success: true, pid: 4242, error: null })),
    stopProcess: vi.fn(async () => ({ success: true, error: null, message: 'Process terminated' })),
    alert: vi.fn(),
    confirm: vi.fn(() => true),
    showConsole: vi.fn(),
    startSent: vi.fn(() => start),
    stopAnswered: vi.fn(),
    start,
    ...over,
  };
  return d;
}

describe('starting the server', () => {
  it('with no executable shows the select-binary alert and sends nothing', async () => {
    const d = deps();
    await runStart(model({ model: 'a.gguf' }, { model: true }, ''), d);
    expect(d.alert).toHaveBeenCalledWith(MSG_SELECT_BINARY);
    expect(d.confirm).not.toHaveBeenCalled();
    expect(d.startProcess).not.toHaveBeenCalled();
  });

  it.each([
    ['model on but empty', { model: '' }, { model: true }, true],
    ['model set but off', { model: 'a.gguf' }, { model: false }, true],
    ['nothing at all', {}, {}, true],
    ['model on and set', { model: 'C:\\m\\a.gguf' }, { model: true }, false],
    ['hf_repo alone', { model: '', hf_repo: 'org/repo-GGUF' }, { model: true, hf_repo: true }, false],
    ['models_dir alone', { models_dir: 'D:\\models' }, { models_dir: true }, false],
  ])('%s: asks to launch without a model: %s', async (_label, values, enabled, asks) => {
    const d = deps();
    await runStart(model(values, enabled), d);
    if (asks) expect(d.confirm).toHaveBeenCalledWith(MSG_LAUNCH_WITHOUT_MODEL);
    else expect(d.confirm).not.toHaveBeenCalled();
    expect(d.startProcess).toHaveBeenCalledTimes(1);
  });

  it('goes no further when the launch-anyway question is cancelled', async () => {
    const d = deps({ confirm: vi.fn(() => false) });
    await runStart(model({}, {}), d);
    expect(d.startProcess).not.toHaveBeenCalled();
    expect(d.startSent).not.toHaveBeenCalled();
  });

  it('sends the argument list, then shows the console and hands on the process id', async () => {
    const d = deps();
    await runStart(model({ model: 'C:\\m\\a b.gguf', port: '9000' }, { model: true, port: true }), d);
    const args = ['--model', 'C:\\m\\a b.gguf', '--port', '9000'];
    expect(d.startSent).toHaveBeenCalledWith(BINARY, { args, flags: DEFAULT_FLAGS });
    expect(d.startProcess).toHaveBeenCalledWith({ binaryPath: BINARY, args });
    expect(d.start.started).toHaveBeenCalledWith(4242);
    expect(d.showConsole).toHaveBeenCalledTimes(1);
    expect(d.alert).not.toHaveBeenCalled();
  });

  it.each([
    [
      { success: false, pid: null, error: 'A process is already running. Stop it first.' },
      'Failed to start: A process is already running. Stop it first.',
    ],
    [{ success: false, error: 'No backend available' }, 'Failed to start: No backend available'],
  ])('shows a refusal and changes nothing else', async (answer, text) => {
    const d = deps({ startProcess: vi.fn(async () => answer) });
    await runStart(model({ model: 'a.gguf' }, { model: true }), d);
    expect(d.alert).toHaveBeenCalledWith(text);
    expect(d.start.notStarted).toHaveBeenCalledTimes(1);
    expect(d.start.started).not.toHaveBeenCalled();
    expect(d.showConsole).not.toHaveBeenCalled();
  });

  it('a call that fails outright changes and shows nothing', async () => {
    const d = deps({ startProcess: vi.fn(async () => Promise.reject(new Error('channel gone'))) });
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await runStart(model({ model: 'a.gguf' }, { model: true }), d);
    expect(d.alert).not.toHaveBeenCalled();
    expect(d.start.notStarted).toHaveBeenCalledTimes(1);
    expect(d.start.started).not.toHaveBeenCalled();
  });
});

describe('stopping the server', () => {
  it.each([
    ['a running server', { success: true, message: 'Process terminated' }],
    ['no server held', { success: true, message: 'No process was running' }],
  ])('with %s shows it stopped', async (_label, answer) => {
    const d = deps({ stopProcess: vi.fn(async () => answer) });
    await runStop(d);
    expect(d.stopAnswered).toHaveBeenCalledTimes(1);
  });

  it('a stop call that fails outright changes nothing', async () => {
    const d = deps({ stopProcess: vi.fn(async () => Promise.reject(new Error('gone'))) });
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await runStop(d);
    expect(d.stopAnswered).not.toHaveBeenCalled();
  });
});
