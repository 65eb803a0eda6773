import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { LogEvent, StatusEvent } from '../../bridge';
import { DEFAULT_FLAGS } from '../../catalogue';
import type { Settings } from '../../model/useSettings';
import { useServerControl } from './useServerControl';
import type { ServerControl } from './useServerControl';
import { mountPoint } from '../../test/dom';
import type { DomMount } from '../../test/dom';

let dom: DomMount;
let control: ServerControl;
let emitLog: (event: LogEvent) => void;
let emitStatus: (event: StatusEvent) => void;
let host: Record<string, ReturnType<typeof vi.fn>>;
const showConsole = vi.fn();

const settings = {
  binaryPath: '/opt/llama/llama-server',
  flags: DEFAULT_FLAGS,
  flagValues: { model: '/m/a.gguf' },
  enabledFlags: { model: true },
} as unknown as Settings;

let hostRenders = 0;

function Harness() {
  hostRenders += 1;
  control = useServerControl(settings, showConsole);
  return null;
}

async function settle(ms = 300) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

beforeEach(async () => {
  vi.useFakeTimers();
  host = {
    isRunning: vi.fn(async () => true),
    onLog: vi.fn((cb: (event: LogEvent) => void) => ((emitLog = cb), vi.fn())),
    onStatus: vi.fn((cb: (event: StatusEvent) => void) => ((emitStatus = cb), vi.fn())),
    startProcess: vi.fn(async () => ({ success: true, pid: 77, error: null })),
    stopProcess: vi.fn(async () => ({ success: true, error: null, message: 'Process terminated' })),
  };
  (globalThis as { orvaneAPI?: unknown }).orvaneAPI = host;
  dom = mountPoint({ attached: false });
  dom.render(<Harness />);
  await settle();
});

afterEach(() => {
  dom.cleanup();
  delete (globalThis as { orvaneAPI?: unknown }).orvaneAPI;
  vi.useRealTimers();
  vi.restoreAllMocks();
  showConsole.mockClear();
});

describe('useServerControl', () => {
  it('takes the running state at mount and ends both subscriptions at unmount', () => {
    expect(host.isRunning).toHaveBeenCalledTimes(1);
    expect(control.isRunning).toBe(true);
    const endLog = host.onLog.mock.results[0].value as ReturnType<typeof vi.fn>;
    const endStatus = host.onStatus.mock.results[0].value as ReturnType<typeof vi.fn>;
    dom.unmount();
    expect(endLog).toHaveBeenCalledTimes(1);
    expect(endStatus).toHaveBeenCalledTimes(1);
  });

  it('leaves the page that holds it alone while lines arrive: only the console view draws again', async () => {
    const before = hostRenders;
    let seen = 0;
    const stop = control.logStore.subscribe(() => (seen += 1));
    for (let i = 0; i < 100; i += 1) emitLog({ type: 'stdout', text: `line ${i}\n` });
    await settle();
    stop();
    expect(seen).toBeGreaterThan(0);
    expect(control.logStore.getSnapshot()).toHaveLength(100);
    expect(hostRenders).toBe(before);
  });

  it('adds the lines of one batch together, keeping the newest 2,001', async () => {
    for (let i = 0; i < 2500; i += 1) emitLog({ type: i % 2 ? 'stderr' : 'stdout', text: `line ${i}\n` });
    expect(control.logStore.getSnapshot()).toHaveLength(0);
    await settle();
    expect(control.logStore.getSnapshot()).toHaveLength(2001);
    expect(control.logStore.getSnapshot()[0].text).toBe('line 499\n');
    expect(control.logStore.getSnapshot()[2000].text).toBe('line 2499\n');
    expect(control.logStore.getSnapshot()[2000].type).toBe('stderr');
  });

  it('a status event shows the server stopped and adds its line after the output before it', async () => {
    act(() => {
      emitLog({ type: 'stdout', text: 'last words\n' });
      emitStatus({ state: 'stopped', exitCode: 0 });
      emitStatus({ state: 'error', error: 'terminated by signal 9 (Killed)' });
    });
    await settle();
    expect(control.isRunning).toBe(false);
    expect(control.logStore.getSnapshot().map((e) => [e.type, e.text])).toEqual([
      ['stdout', 'last words\n'],
      ['system', '[SYSTEM] Process stopped (Exit code: 0)'],
      ['stderr', '[ERROR] Process failed: terminated by signal 9 (Killed)'],
    ]);
  });

  it('starts, switches to the console and adds the launch line; clear empties everything waiting', async () => {
    emitLog({ type: 'stderr', text: 'early\n' });
    act(() => control.startServer());
    await settle();
    expect(host.startProcess).toHaveBeenCalledWith({ binaryPath: '/opt/llama/llama-server', args: ['--model', '/m/a.gguf'] });
    expect(showConsole).toHaveBeenCalledTimes(1);
    expect(control.logStore.getSnapshot().map((e) => e.text)).toEqual(['early\n', '[SYSTEM] Launched /opt/llama/llama-server (PID: 77)']);
    emitLog({ type: 'stdout', text: 'pending\n' });
    act(() => control.clearLogs());
    await settle();
    expect(control.logStore.getSnapshot()).toEqual([]);
  });

  it('tells a failed end from a stop, until the next start', async () => {
    expect(control.lastEnd).toBeNull();
    act(() => emitStatus({ state: 'stopped', exitCode: 1 }));
    await settle();
    expect(control.lastEnd).toEqual({ failed: true, detail: 'exit code 1' });
    act(() => control.startServer());
    await settle();
    expect(control.lastEnd).toBeNull();
    act(() => emitStatus({ state: 'stopped', exitCode: 0 }));
    await settle();
    expect(control.lastEnd).toEqual({ failed: false, detail: 'exit code 0' });
  });

  it('after a start the server ends at once over an argument, names the option and the help import', async () => {
    // Its refusal may come before the start is answered.
    let answer: (result: { success: boolean; pid: number; error: null }) => void = () => undefined;
    host.startProcess.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)));
    act(() => control.startServer());
    act(() => emitLog({ type: 'stderr', text: 'error: invalid argument: /m/a.gguf\n' }));
    await act(async () => answer({ success: true, pid: 78, error: null }));
    act(() => emitStatus({ state: 'stopped', exitCode: 1 }));
    await settle();
    const texts = control.logStore.getSnapshot().map((e) => e.text);
    expect(texts.slice(0, 2)).toEqual(['error: invalid argument: /m/a.gguf\n', '[SYSTEM] Launched /opt/llama/llama-server (PID: 78)']);
    expect(texts[2]).toBe('[ERROR] Process failed (Exit code: 1)');
    expect(texts[3]).toContain('refused the option "Model File (GGUF)" (--model /m/a.gguf)');
    // A later end of that run, or of one without a refusal, adds no such line.
    act(() => emitStatus({ state: 'stopped', exitCode: 1 }));
    await settle();
    expect(control.logStore.getSnapshot()).toHaveLength(5);
  });

  it('a stop shows the server stopped once answered', async () => {
    expect(control.isRunning).toBe(true);
    act(() => control.stopServer());
    await settle();
    expect(host.stopProcess).toHaveBeenCalledTimes(1);
    expect(control.isRunning).toBe(false);
    expect(control.logStore.getSnapshot()).toEqual([]);
  });
});

describe('a server that ends before its start is answered', () => {
  const REFUSAL = 'error: invalid argument: /m/a.gguf\n';
  const LAUNCHED = '[SYSTEM] Launched /opt/llama/llama-server (PID: 78)';
  const FAILED = '[ERROR] Process failed (Exit code: 1)';
  const HINT = expect.stringContaining('refused the option "Model File (GGUF)"');

  const REFUSED = { success: false, pid: null, error: 'A process is already running. Stop it first.' };

  /** A start whose answer (the server 78 runs, unless given another) waits for the call this gives. */
  function startPending(result: object = { success: true, pid: 78, error: null }) {
    let answer: () => void = () => undefined;
    host.startProcess.mockReturnValueOnce(new Promise((resolve) => (answer = () => resolve(result))));
    vi.spyOn(window, 'alert').mockImplementation(() => undefined);
    act(() => control.startServer());
    return () => act(async () => answer());
  }

  // The core sends a server's lines before its end, but the start's answer travels on
  // its own and may come at any point; the end must win in every order.
  it.each([
    ['answer, line, end', ['answer', 'line', 'end'], true],
    ['line, answer, end', ['line', 'answer', 'end'], true],
    ['line, end, answer', ['line', 'end', 'answer'], true],
    ['end, line, answer', ['end', 'line', 'answer'], true],
    ['end, answer, line', ['end', 'answer', 'line'], false],
  ] as const)('%s: shows the failed end after the launch line', async (_label, order, hinted) => {
    const answer = startPending();
    for (const step of order) {
      if (step === 'answer') await answer();
      else if (step === 'line') act(() => emitLog({ type: 'stderr', text: REFUSAL }));
      else act(() => emitStatus({ state: 'stopped', exitCode: 1, pid: 78 }));
    }
    await settle();
    expect(control.isRunning).toBe(false);
    expect(control.lastEnd).toEqual({ failed: true, detail: 'exit code 1' });
    const pageLines = control.logStore
      .getSnapshot()
      .filter((e) => e.type !== 'stdout' && e.text !== REFUSAL)
      .map((e) => e.text);
    expect(pageLines).toEqual(hinted ? [LAUNCHED, FAILED, HINT] : [LAUNCHED, FAILED]);
    expect(showConsole).toHaveBeenCalledTimes(1);
  });

  it('an end that carries no process id counts as the end of the start under way', async () => {
    const answer = startPending();
    act(() => emitStatus({ state: 'error', error: 'terminated by signal 6 (Aborted)' }));
    await answer();
    await settle();
    expect(control.isRunning).toBe(false);
    expect(control.logStore.getSnapshot().map((e) => e.text)).toEqual([
      LAUNCHED,
      '[ERROR] Process failed: terminated by signal 6 (Aborted)',
    ]);
  });

  it.each([
    // The page started the old server itself, so it knows its process id.
    ['a server the page started', true],
    // Shown as running since the page came up: its process id is not known.
    ['a server found running at start-up', false],
  ])('the end of %s while a new start is under way comes before the launch, and the new one runs', async (_label, known) => {
    if (known) {
      host.startProcess.mockResolvedValueOnce({ success: true, pid: 77, error: null });
      act(() => control.startServer());
      await settle();
    }
    const answer = startPending();
    act(() => emitStatus({ state: 'stopped', exitCode: 0, pid: 77 }));
    await answer();
    await settle();
    expect(control.isRunning).toBe(true);
    expect(control.lastEnd).toBeNull();
    const texts = control.logStore.getSnapshot().map((e) => e.text);
    expect(texts.slice(-2)).toEqual(['[SYSTEM] Process stopped (Exit code: 0)', LAUNCHED]);
  });

  it('a second click on START while the first start is under way leaves the started server running', async () => {
    // Shown as running since start-up (process id unknown); its end comes during both starts.
    const first = startPending();
    const second = startPending(REFUSED);
    act(() => emitStatus({ state: 'stopped', exitCode: 0, pid: 77 }));
    await first();
    await second();
    await settle();
    expect(control.isRunning).toBe(true);
    expect(control.logStore.getSnapshot().map((e) => e.text)).toEqual([LAUNCHED, '[SYSTEM] Process stopped (Exit code: 0)']);
  });

  it('a start the core refuses shows the end that came meanwhile', async () => {
    const answer = startPending(REFUSED);
    act(() => emitStatus({ state: 'stopped', exitCode: 0, pid: 5 }));
    expect(control.logStore.getSnapshot()).toEqual([]);
    await answer();
    await settle();
    expect(control.isRunning).toBe(false);
    expect(control.logStore.getSnapshot().map((e) => e.text)).toEqual(['[SYSTEM] Process stopped (Exit code: 0)']);
  });
});

describe('the running state asked for at start-up', () => {
  it('gives way to an end that arrives before its answer', async () => {
    dom.cleanup();
    let answer: (running: boolean) => void = () => undefined;
    host.isRunning.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)));
    dom = mountPoint({ attached: false });
    dom.render(<Harness />);
    await settle();
    act(() => emitStatus({ state: 'stopped', exitCode: 1, pid: 9 }));
    await act(async () => answer(true));
    await settle();
    expect(control.isRunning).toBe(false);
  });
});
