import { afterEach, describe, expect, it, vi } from 'vitest';

import { apiBridge, hasDesktopHost } from './apiBridge';
import { FRAME_WAIT_MS } from './batchPacer';
import { FakeDesktopHost, removeHosts, settle } from '../test/fakeDesktopHost';
import { rewriteExtension, rewriteFilters } from './filters';
import type { LogEvent, ScanWaitEvent, StatusEvent } from './types';

const globals = globalThis as Record<string, unknown>;

afterEach(() => {
  removeHosts();
  vi.restoreAllMocks();
});

function desktop(): FakeDesktopHost {
  const host = new FakeDesktopHost();
  host.install();
  return host;
}

describe('without any host', () => {
  const cases: [string, () => Promise<unknown>, unknown][] = [
    ['openFile', () => apiBridge.openFile({ filters: [{ name: 'GGUF', extensions: ['gguf'] }] }), null],
    ['openDirectory', () => apiBridge.openDirectory(), null],
    ['saveFile', () => apiBridge.saveFile({ defaultPath: 'a.sh', content: 'x', filters: [] }), null],
    ['openExternal', () => apiBridge.openExternal('https://example.org'), false],
    ['extractHelp', () => apiBridge.extractHelp('/bin/llama-server'), { success: false, error: 'No backend available' }],
    ['scanAssets', () => apiBridge.scanAssets(['/models']), { binaries: [], models: [], projectors: [], loras: [] }],
    ['startProcess', () => apiBridge.startProcess({ binaryPath: '/x', args: [] }), { success: false, error: 'No backend available' }],
    ['stopProcess', () => apiBridge.stopProcess(), { success: true }],
    ['isRunning', () => apiBridge.isRunning(), false],
    [
      'getSystemInfo',
      () => apiBridge.getSystemInfo(),
      { totalMemGB: 0, freeMemGB: 0, usedMemGB: 0, cpuModel: 'Unknown', cpuCores: 1, gpus: [] },
    ],
    ['getSecret', () => apiBridge.getSecret('api_key'), null],
    ['setSecret', () => apiBridge.setSecret('hf_token', 'hf_x'), undefined],
    ['keepSettings', () => apiBridge.keepSettings({ orvane_theme: 'dracula' }), undefined],
  ];

  it.each(cases)('%s gives its fixed answer and nothing more', async (_name, call, expected) => {
    expect(await call()).toStrictEqual(expected);
  });

  it('subscriptions answer an unsubscribe that does nothing', async () => {
    const offLog = await apiBridge.onLog(() => {});
    const offStatus = await apiBridge.onStatus(() => {});
    expect(typeof offLog).toBe('function');
    expect(() => {
      offLog();
      offStatus();
    }).not.toThrow();
  });

  it('answers fresh records, so a caller changing one changes no later answer', async () => {
    const first = await apiBridge.scanAssets();
    first.models.push({ name: 'm', path: '/m', sizeGB: 1, folder: '/' });
    expect((await apiBridge.scanAssets()).models).toEqual([]);
  });
});

describe('mode choice', () => {
  it('is made anew at every call', async () => {
    expect(hasDesktopHost()).toBe(false);
    expect(await apiBridge.isRunning()).toBe(false);

    globals.orvaneAPI = { isRunning: vi.fn(async () => true) };
    expect(await apiBridge.isRunning()).toBe(true);

    const host = desktop();
    host.respond = (name) => (name === 'is_running' ? { answer: 'from-desktop' } : { answer: null });
    expect(hasDesktopHost()).toBe(true);
    expect(await apiBridge.isRunning()).toBe('from-desktop');

    delete globals.qt;
    expect(await apiBridge.isRunning()).toBe(true);
    expect(host.callsNamed('is_running')).toHaveLength(1);
  });
});

describe('with a host object', () => {
  it('hands each argument on exactly as it came, a missing list as missing', async () => {
    const scanAssets = vi.fn(async () => ({ binaries: [], models: [], projectors: [], loras: [] }));
    const startProcess = vi.fn(async (_params: unknown) => ({ success: true, pid: 7 }));
    const setSecret = vi.fn(async () => undefined);
    globals.orvaneAPI = { scanAssets, startProcess, setSecret };

    await apiBridge.scanAssets();
    await apiBridge.scanAssets(['/a']);
    const params = { binaryPath: '/srv', args: ['-m', 'x.gguf'] };
    expect(await apiBridge.startProcess(params)).toEqual({ success: true, pid: 7 });
    await apiBridge.setSecret('api_key', 'sk-1');

    expect(scanAssets.mock.calls).toEqual([[], [['/a']]]);
    expect(startProcess.mock.calls[0]![0]).toBe(params);
    expect(setSecret.mock.calls).toEqual([['api_key', 'sk-1']]);
  });

  it('falls back to the no-host answer for a null or absent answer and a missing method', async () => {
    globals.orvaneAPI = { getSystemInfo: () => null, extractHelp: async () => undefined, openExternal: () => true };
    expect((await apiBridge.getSystemInfo()).cpuModel).toBe('Unknown');
    expect(await apiBridge.extractHelp('/x')).toStrictEqual({ success: false, error: 'No backend available' });
    expect(await apiBridge.stopProcess()).toStrictEqual({ success: true });
    expect(await apiBridge.openExternal('https://a.b')).toBe(true);
    expect(typeof (await apiBridge.onLog(() => {}))).toBe('function');
  });

  it('lets whatever the object raises reach the caller unchanged', async () => {
    const fault = new Error('embedder broke');
    globals.orvaneAPI = {
      startProcess: async () => {
        throw fault;
      },
      isRunning: () => {
        throw 'plain text';
      },
    };
    await expect(apiBridge.startProcess({ binaryPath: '/x', args: [] })).rejects.toBe(fault);
    await expect(apiBridge.isRunning()).rejects.toBe('plain text');
  });

  it("answers the object's own unsubscribe and lets it call back directly", async () => {
    const off = vi.fn();
    let deliver: ((event: LogEvent) => void) | undefined;
    globals.orvaneAPI = {
      onLog: (callback: (event: LogEvent) => void) => {
        deliver = callback;
        return off;
      },
    };
    const seen: LogEvent[] = [];
    const unsubscribe = await apiBridge.onLog((event) => seen.push(event));
    deliver!({ type: 'stderr', text: 'x\n' });
    unsubscribe();
    expect(seen).toEqual([{ type: 'stderr', text: 'x\n' }]);
    expect(off).toHaveBeenCalledTimes(1);
  });
});

describe('filter rewriting', () => {
  it.each([
    ['*.gguf', 'gguf'],
    ['gguf', 'gguf'],
    ['*', '*'],
    ['*gguf', 'gguf'],
    ['*.tar.gz', 'tar.gz'],
    ['exe', 'exe'],
  ])('%s becomes %s', (input, output) => {
    expect(rewriteExtension(input)).toBe(output);
  });

  it('keeps names, filter order and extension order', () => {
    expect(
      rewriteFilters([
        { name: 'Executables', extensions: ['exe', '*.bat', 'cmd', '*'] },
        { name: 'All Files', extensions: ['*'] },
      ]),
    ).toEqual([
      { name: 'Executables', extensions: ['exe', 'bat', 'cmd', '*'] },
      { name: 'All Files', extensions: ['*'] },
    ]);
  });
});

describe('with the desktop host', () => {
  it('sends each method as its command or host operation with its payload', async () => {
    const host = desktop();
    await apiBridge.startProcess({ binaryPath: '/srv', args: ['--port', '8080'] });
    await apiBridge.stopProcess();
    await apiBridge.isRunning();
    await apiBridge.scanAssets();
    await apiBridge.scanAssets(['/models']);
    await apiBridge.extractHelp('/srv');
    await apiBridge.getSystemInfo();
    await apiBridge.openFile();
    await apiBridge.openFile({ filters: [{ name: 'GGUF Models', extensions: ['*.gguf', 'gguf'] }] });
    await apiBridge.openDirectory();
    await apiBridge.saveFile({
      defaultPath: 'start.sh',
      content: '#!/bin/sh\n',
      filters: [{ name: 'Shell', extensions: ['*.sh'] }],
    });
    await apiBridge.openExternal('https://example.org/');
    await apiBridge.getSecret('hf_token');
    await apiBridge.setSecret('api_key', '');
    await apiBridge.keepSettings({ orvane_theme: 'dracula', orvane_settings_stamp: '3' });

    expect(host.calls.map(({ name, payload }) => [name, payload])).toEqual([
      ['start_process', { params: { binaryPath: '/srv', args: ['--port', '8080'] } }],
      ['stop_process', {}],
      ['is_running', {}],
      ['scan_assets', { customSearchDirs: [] }],
      ['scan_assets', { customSearchDirs: ['/models'] }],
      ['extract_help', { binaryPath: '/srv' }],
      ['get_system_info', {}],
      ['plugin:dialog|open', { directory: false, multiple: false }],
      ['plugin:dialog|open', { directory: false, multiple: false, filters: [{ name: 'GGUF Models', extensions: ['gguf', 'gguf'] }] }],
      ['plugin:dialog|open', { directory: true, multiple: false }],
      ['plugin:orvane|save_file', { defaultPath: 'start.sh', content: '#!/bin/sh\n', filters: [{ name: 'Shell', extensions: ['sh'] }] }],
      ['plugin:opener|open_url', { url: 'https://example.org/' }],
      ['plugin:orvane|secret_get', { id: 'hf_token' }],
      ['plugin:orvane|secret_set', { id: 'api_key', value: '' }],
      ['plugin:orvane|settings_keep', { entries: { orvane_theme: 'dracula', orvane_settings_stamp: '3' } }],
    ]);
    expect(host.channelsMade).toBe(1);
    expect(new Set(host.calls.map((call) => call.id)).size).toBe(host.calls.length);
  });

  it('hands the parsed answers back', async () => {
    const host = desktop();
    const answers: Record<string, unknown> = {
      start_process: { success: true, pid: 4242, error: null },
      is_running: true,
      'plugin:dialog|open': '/models/a.gguf',
      'plugin:orvane|save_file': null,
      'plugin:orvane|secret_get': 'sk-123',
    };
    host.respond = (name) => ({ answer: answers[name] ?? null });
    expect(await apiBridge.startProcess({ binaryPath: '/srv', args: [] })).toEqual({ success: true, pid: 4242, error: null });
    expect(await apiBridge.isRunning()).toBe(true);
    expect(await apiBridge.openFile()).toBe('/models/a.gguf');
    expect(await apiBridge.saveFile({ defaultPath: 'p.json', content: '{}', filters: [] })).toBeNull();
    expect(await apiBridge.getSecret('api_key')).toBe('sk-123');
  });

  const scan = { binaries: [{ name: 'llama-server', path: '/b/llama-server', type: 'server' }], models: [], projectors: [], loras: [] };
  const system = { totalMemGB: null, freeMemGB: 1, usedMemGB: 1, cpuModel: 'X', cpuCores: 4, gpus: [{ name: 'G', vramGB: null }] };
  it.each([
    ['scanAssets', 'scan_assets', () => apiBridge.scanAssets(), scan, { ...scan, models: [{ name: 'm', path: '/m' }] }],
    ['getSystemInfo', 'get_system_info', () => apiBridge.getSystemInfo(), system, { ...system, cpuCores: '4' }],
    [
      'startProcess',
      'start_process',
      () => apiBridge.startProcess({ binaryPath: '/b', args: [] }),
      { success: false, pid: null, error: 'no' },
      'started',
    ],
    ['stopProcess', 'stop_process', () => apiBridge.stopProcess(), { success: true, error: null, message: null }, [true]],
    ['extractHelp', 'extract_help', () => apiBridge.extractHelp('/b'), { output: 'usage', success: true }, { success: 'yes' }],
  ])('%s hands a well-formed answer back and fails on one of another shape', async (_name, command, call, good, bad) => {
    const host = desktop();
    host.respond = () => ({ answer: good });
    expect(await call()).toEqual(good);
    host.respond = () => ({ answer: bad });
    await expect(call()).rejects.toThrow(`The host's answer to ${command} is not`);
    host.respond = () => ({ answer: null });
    expect(await call()).toBeNull();
  });

  it('treats a dialog answer other than one path as no choice', async () => {
    const host = desktop();
    host.respond = () => ({ answer: ['/a', '/b'] });
    expect(await apiBridge.openFile()).toBeNull();
    expect(await apiBridge.openDirectory()).toBeNull();
  });

  it('passes a refusal text on unchanged', async () => {
    const host = desktop();
    host.respond = (name) =>
      name === 'is_running' ? { refuse: 'Command isRunning not found' } : { refuse: 'Secret store unavailable: no Secret Service' };
    await expect(apiBridge.isRunning()).rejects.toBe('Command isRunning not found');
    await expect(apiBridge.setSecret('api_key', 'k')).rejects.toBe('Secret store unavailable: no Secret Service');
    await expect(apiBridge.saveFile({ defaultPath: 'a', content: 'b', filters: [] })).rejects.toBe(
      'Secret store unavailable: no Secret Service',
    );
  });

  it('answers openExternal with false on a refusal and on any answer but true', async () => {
    const host = desktop();
    host.respond = () => ({ refuse: 'Command plugin:opener|open_url not allowed by ACL' });
    expect(await apiBridge.openExternal('https://a.b')).toBe(false);
    host.respond = () => ({ answer: null });
    expect(await apiBridge.openExternal('ftp://a.b')).toBe(false);
    host.respond = () => ({ answer: true });
    expect(await apiBridge.openExternal('https://a.b')).toBe(true);
  });

  it('matches answers arriving out of order to their calls', async () => {
    const host = desktop();
    host.respond = () => 'hold';
    const first = apiBridge.getSystemInfo();
    const second = apiBridge.isRunning();
    await settle();
    const [a, b] = host.calls;
    host.answer(b!.id, true);
    host.answer(a!.id, { totalMemGB: 64, freeMemGB: 32, usedMemGB: 32, cpuModel: 'X', cpuCores: 8, gpus: [] });
    expect(await second).toBe(true);
    expect((await first).cpuModel).toBe('X');
  });

  it('fails the call with a clear error when the host answers text that is not JSON', async () => {
    const host = desktop();
    host.respond = () => 'hold';
    const call = apiBridge.isRunning();
    await settle();
    host.reply.emit(host.calls[0]!.id, true, 'not json');
    await expect(call).rejects.toThrow(/is_running.*not valid JSON/);
  });

  it('fails calls when the channel script is missing, and recovers once it is there', async () => {
    const host = desktop();
    const QWebChannel = globals.QWebChannel;
    delete globals.QWebChannel;
    await expect(apiBridge.isRunning()).rejects.toThrow(/QWebChannel/);
    globals.QWebChannel = QWebChannel;
    host.respond = () => ({ answer: true });
    expect(await apiBridge.isRunning()).toBe(true);
  });
});

describe('events from the desktop host', () => {
  it('calls every listener once per event, in the order of the batch', async () => {
    const host = desktop();
    const order: string[] = [];
    await apiBridge.onLog((event) => order.push(`A:${event.text}`));
    await apiBridge.onStatus((event) => order.push(`S:${event.state}`));
    await apiBridge.onLog((event) => order.push(`B:${event.text}`));
    await settle();

    host.send([
      ['orvane:log', { type: 'stdout', text: '1\n' }],
      ['orvane:status', { state: 'stopped', exitCode: 0 }],
      ['orvane:log', { type: 'stderr', text: '2\n' }],
      ['orvane:other', { x: 1 }],
    ]);
    host.send([['orvane:log', { type: 'stdout', text: '3\n' }]]);

    expect(order).toEqual(['A:1\n', 'B:1\n', 'S:stopped', 'A:2\n', 'B:2\n', 'A:3\n', 'B:3\n']);
    expect(host.callsNamed('plugin:event|listen').map((call) => call.payload)).toEqual([
      { event: 'orvane:log' },
      { event: 'orvane:status' },
      { event: 'orvane:log' },
    ]);
  });

  it('reads a run of output lines as one log event per line, in its place in the batch', async () => {
    const host = desktop();
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const order: string[] = [];
    await apiBridge.onLog((event) => order.push(`${event.type}:${event.text}`));
    await apiBridge.onStatus((event) => order.push(`S:${event.state}`));
    await settle();

    host.send([
      ['orvane:log', 'stdout', ['1\n', '2\n']],
      ['orvane:status', { state: 'stopped', exitCode: 0 }],
      ['orvane:log', 'stderr', ['3\n']],
      ['orvane:log', { type: 'stdout', text: '4\n' }],
      ['orvane:other', 'stdout', ['nobody listens']],
    ]);
    host.events.emit('[["orvane:log","stdout","not a list"],["orvane:log",{"type":"stdout"},["x"]],["orvane:log","stdout",["5\\n"]]]');

    expect(order).toEqual(['stdout:1\n', 'stdout:2\n', 'S:stopped', 'stderr:3\n', 'stdout:4\n', 'stdout:5\n']);
    expect(errors.mock.calls.map((call) => String(call[0]))).toEqual([
      expect.stringMatching(/malformed run of lines/),
      expect.stringMatching(/malformed run of lines/),
    ]);
  });

  it('delivers each line of a run to the subscriptions of its moment', async () => {
    const host = desktop();
    const seen: string[] = [];
    let endB: () => void = () => {};
    await apiBridge.onLog((event) => {
      seen.push(`A:${event.text}`);
      // Ending B here keeps it from this line and the rest; C, started here, gets the next line on.
      if (event.text === '2\n') {
        endB();
        void apiBridge.onLog((later) => seen.push(`C:${later.text}`));
      }
    });
    endB = await apiBridge.onLog((event) => seen.push(`B:${event.text}`));
    await settle();
    host.send([['orvane:log', 'stdout', ['1\n', '2\n', '3\n']]]);
    expect(seen).toEqual(['A:1\n', 'B:1\n', 'A:2\n', 'A:3\n', 'C:3\n']);
  });

  it('takes one batch per frame while the page is drawn, and answers a call after the batches sent before it', async () => {
    const frames: (() => void)[] = [];
    vi.stubGlobal('document', { visibilityState: 'visible' });
    vi.stubGlobal('requestAnimationFrame', (callback: () => void) => frames.push(callback));
    // The frames come when the test draws them, however slow the machine: the wait for
    // a frame that does not come never ends here.
    const realTimeout = globalThis.setTimeout;
    vi.stubGlobal('setTimeout', (callback: () => void, ms?: number) =>
      ms !== undefined && ms >= FRAME_WAIT_MS ? 0 : realTimeout(callback, ms),
    );
    try {
      const host = desktop();
      const seen: string[] = [];
      await apiBridge.onLog((event) => seen.push(event.text));
      await settle();
      for (const text of ['1\n', '2\n', '3\n']) host.send([['orvane:log', 'stdout', [text]]]);
      expect(seen).toEqual(['1\n']);
      // A batch that waits is not reported handled: the shell sends no more meanwhile.
      expect(host.handledBatches).toBe(1);
      for (const frame of frames.splice(0)) frame();
      await new Promise((resolve) => setTimeout(resolve, 0));
      expect(seen).toEqual(['1\n', '2\n']);

      host.respond = () => 'hold';
      let answered: string[] | null = null;
      void apiBridge.isRunning().then(() => (answered = [...seen]));
      await settle();
      host.answer(host.callsNamed('is_running')[0]!.id, true);
      await settle();
      // The answer waits its turn, behind the batch sent before it.
      expect(answered).toBeNull();
      for (let frame = 0; frame < 5 && answered === null; frame += 1) {
        for (const callback of frames.splice(0)) callback();
        await settle();
      }
      expect(answered).toEqual(['1\n', '2\n', '3\n']);
      expect(host.handledBatches).toBe(3);

      // A batch that takes too long goes on after the next frame, where it stopped.
      let time = 0;
      vi.spyOn(performance, 'now').mockImplementation(() => (time += 5));
      const statuses: string[] = [];
      await apiBridge.onStatus((event) => statuses.push(`${seen.length}:${event.state}`));
      await settle();
      seen.length = 0;
      const run = (from: number, n: number) => Array.from({ length: n }, (_, i) => `${from + i}\n`);
      host.send([
        ['orvane:log', 'stdout', run(0, 600)],
        ['orvane:status', { state: 'stopped' }],
        ['orvane:log', 'stderr', run(600, 300)],
        ['orvane:log', { type: 'stdout', text: '900\n' }],
      ]);
      // What has been delivered after the send and after each frame.
      const steps = [seen.length];
      while (frames.length > 0 && steps.length < 20) {
        // Reported handled only once all of it is.
        expect(host.handledBatches).toBe(seen.length === 901 ? 4 : 3);
        for (const frame of frames.splice(0)) frame();
        await new Promise((resolve) => setTimeout(resolve, 0));
        steps.push(seen.length);
      }
      const turns = steps.filter((n, i) => n > (steps[i - 1] ?? 0));
      expect(turns.length).toBeGreaterThan(1);
      expect(seen).toEqual(run(0, 901));
      expect(statuses).toEqual(['600:stopped']);
      expect(host.handledBatches).toBe(4);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('keeps delivering the batch when one listener throws', async () => {
    const host = desktop();
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const seen: string[] = [];
    await apiBridge.onLog((event) => {
      if (event.text === 'bad\n') throw new Error('listener fault');
      seen.push(event.text);
    });
    await settle();
    host.send([
      ['orvane:log', { type: 'stdout', text: 'bad\n' }],
      ['orvane:log', { type: 'stdout', text: 'next\n' }],
    ]);
    expect(seen).toEqual(['next\n']);
    expect(errors).toHaveBeenCalledTimes(1);
  });

  it('parses each batch text once and reports one that is no JSON list of pairs', async () => {
    const host = desktop();
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const seen: string[] = [];
    await apiBridge.onLog((event) => seen.push(event.text));
    await settle();
    host.events.emit([['orvane:log', { type: 'stdout', text: 'a value\n' }]]);
    host.events.emit('[["orvane:log",{"type":"stdout","text":"cut');
    host.events.emit('{"not":"a list"}');
    host.events.emit('[["orvane:log",{"type":"stdout","text":"a\\n"}],"not a pair",["orvane:log",{"type":"stdout","text":"b\\n"}]]');
    expect(seen).toEqual(['a\n', 'b\n']);
    // Each batch is reported handled, also one that could not be read.
    expect(host.handledBatches).toBe(4);
    expect(errors.mock.calls.map((call) => String(call[0]))).toEqual([
      expect.stringMatching(/not JSON text/),
      expect.stringMatching(/not valid JSON/),
      expect.stringMatching(/not a list/),
      expect.stringMatching(/malformed event/),
    ]);
  });

  it('narrows log, status and scan-wait payloads', async () => {
    const host = desktop();
    const logs: LogEvent[] = [];
    const statuses: StatusEvent[] = [];
    const waits: ScanWaitEvent[] = [];
    await apiBridge.onLog((event) => logs.push(event));
    await apiBridge.onStatus((event) => statuses.push(event));
    await apiBridge.onScanWait((event) => waits.push(event));
    await settle();
    host.send([
      ['orvane:scan', { waiting: 2 }],
      ['orvane:scan', { waiting: -1 }],
      ['orvane:scan', { waiting: 'many' }],
      ['orvane:scan', { waiting: 0 }],
      ['orvane:scan', { waiting: 1, sequence: 7 }],
      ['orvane:scan', { waiting: 1, sequence: -7 }],
      ['orvane:scan', { waiting: 1, sequence: '8' }],
    ]);
    expect(waits).toEqual([
      { waiting: 2 },
      { waiting: 0 },
      { waiting: 0 },
      { waiting: 0 },
      { waiting: 1, sequence: 7 },
      { waiting: 1 },
      { waiting: 1 },
    ]);
    host.send([
      ['orvane:log', { type: 'stderr', text: 'e\n' }],
      ['orvane:log', { type: 'info', text: 'i\n' }],
      ['orvane:log', { type: 'STDERR', text: 's\n' }],
      ['orvane:status', { state: 'error', error: 'spawn failed' }],
      ['orvane:status', { state: 'exited', exitCode: 3 }],
      ['orvane:status', { state: 'stopped' }],
      ['orvane:status', { state: 'stopped', exitCode: 1, pid: 4242 }],
      ['orvane:status', { state: 'stopped', pid: -1 }],
      ['orvane:status', { state: 'stopped', pid: '7' }],
    ]);
    expect(logs).toStrictEqual([
      { type: 'stderr', text: 'e\n' },
      { type: 'stdout', text: 'i\n' },
      { type: 'stdout', text: 's\n' },
    ]);
    expect(statuses).toStrictEqual([
      { state: 'error', error: 'spawn failed' },
      { state: 'stopped', exitCode: 3 },
      { state: 'stopped' },
      { state: 'stopped', exitCode: 1, pid: 4242 },
      { state: 'stopped' },
      { state: 'stopped' },
    ]);
  });

  it('ends a confirmed subscription with the id the shell gave', async () => {
    const host = desktop();
    const seen: string[] = [];
    const unsubscribe = await apiBridge.onLog((event) => seen.push(event.text));
    await settle();
    unsubscribe();
    unsubscribe();
    host.send([['orvane:log', { type: 'stdout', text: 'late\n' }]]);
    await settle();
    const listenedId = 100;
    expect(host.callsNamed('plugin:event|unlisten').map((call) => call.payload)).toEqual([{ event: 'orvane:log', eventId: listenedId }]);
    expect(seen).toEqual([]);
  });

  it('ends a subscription unsubscribed before the shell confirmed it, once confirmation arrives', async () => {
    const host = desktop();
    host.respond = (name) => (name === 'plugin:event|listen' ? 'hold' : { answer: null });
    const seen: string[] = [];
    const unsubscribe = await apiBridge.onStatus((event) => seen.push(event.state));
    await settle();
    const [listen] = host.callsNamed('plugin:event|listen');
    expect(listen).toBeDefined();

    unsubscribe();
    host.send([['orvane:status', { state: 'stopped', exitCode: 0 }]]);
    await settle();
    expect(host.callsNamed('plugin:event|unlisten')).toEqual([]);

    host.answer(listen!.id, 7);
    await settle();
    expect(host.callsNamed('plugin:event|unlisten').map((call) => call.payload)).toEqual([{ event: 'orvane:status', eventId: 7 }]);
    expect(seen).toEqual([]);
  });

  it('drops the listener and says so when the shell refuses the subscription', async () => {
    const host = desktop();
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    host.respond = (name) =>
      name === 'plugin:event|listen' ? { refuse: 'Command plugin:event|listen not allowed by ACL' } : { answer: null };
    const seen: string[] = [];
    const unsubscribe = await apiBridge.onLog((event) => seen.push(event.text));
    await settle();
    host.send([['orvane:log', { type: 'stdout', text: 'x\n' }]]);
    unsubscribe();
    await settle();
    expect(seen).toEqual([]);
    expect(host.callsNamed('plugin:event|unlisten')).toEqual([]);
    expect(String(errors.mock.calls[0]?.[0])).toContain('Command plugin:event|listen not allowed by ACL');
  });
});
