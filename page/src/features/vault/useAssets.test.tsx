import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apiBridge } from '../../bridge';
import type { OpenFileOptions, ScanResult, ScanWaitEvent } from '../../bridge';
import type { FileFilter } from '../../catalogue';
import { buildCommandArgs } from '../../model/commandArgs';
import { STORAGE_KEYS } from '../../model/constants';
import { deferred, memoryDeps, mountWithSettings, settle } from '../../test/settingsHarness';
import { RESCAN_ON_RETURN_GAP_MS } from './constants';
import { useAssets } from './useAssets';

const result = (binaries: string[], models: string[]): ScanResult => ({
  binaries: binaries.map((path) => ({ name: path, path, type: 'server' })),
  models: models.map((path) => ({ name: path, path, sizeGB: 4, folder: '' })),
  projectors: [],
  loras: [],
});

/** Nothing chosen: no executable and an empty model value. */
const blank = (extra: Record<string, string> = {}) =>
  memoryDeps({ [STORAGE_KEYS.flagValues]: JSON.stringify({ model: '' }), [STORAGE_KEYS.enabledFlags]: '{}', ...extra });

let scans: { folders: string[] | undefined; answer: ReturnType<typeof deferred<ScanResult>> }[];

beforeEach(() => {
  scans = [];
  vi.spyOn(apiBridge, 'scanAssets').mockImplementation((folders?: string[]) => {
    const answer = deferred<ScanResult>();
    scans.push({ folders, answer });
    return answer.promise;
  });
});
afterEach(() => vi.restoreAllMocks());

describe('useAssets scans', () => {
  it('scans at mount with the stored folders and takes the first executable and model', async () => {
    const m = mountWithSettings(useAssets, blank({ [STORAGE_KEYS.customFolders]: JSON.stringify(['D:\\AI']) }));
    expect(scans.map((s) => s.folders)).toEqual([['D:\\AI']]);
    expect(m.value().isScanning).toBe(true);
    scans[0].answer.resolve(result(['C:\\a\\llama-server.exe', 'C:\\b\\llama-cli.exe'], ['D:\\AI\\one.gguf', 'D:\\AI\\two.gguf']));
    await settle();
    const s = m.settings();
    expect(m.value().isScanning).toBe(false);
    expect(m.value().assets?.models).toHaveLength(2);
    expect(s.binaryPath).toBe('C:\\a\\llama-server.exe');
    expect(s.flagValues.model).toBe('D:\\AI\\one.gguf');
    expect(s.enabledFlags.model).toBe(true);

    act(() => m.value().runScan());
    scans[1].answer.resolve(result(['E:\\x.exe'], ['E:\\y.gguf']));
    await settle();
    expect(m.settings().binaryPath).toBe('C:\\a\\llama-server.exe');
    expect(m.settings().flagValues.model).toBe('D:\\AI\\one.gguf');
    expect(m.value().assets?.binaries[0].path).toBe('E:\\x.exe');
    m.unmount();
  });

  it('scans again when the window comes back to the front, unless one runs or began just now', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    try {
      const m = mountWithSettings(useAssets, blank());
      const back = () => act(() => void window.dispatchEvent(new Event('focus')));
      back();
      expect(scans).toHaveLength(1); // the scan at mount is still under way
      scans[0].answer.resolve(result([], []));
      await settle();
      back();
      expect(scans).toHaveLength(1); // it began less than RESCAN_ON_RETURN_GAP_MS ago
      vi.setSystemTime(Date.now() + RESCAN_ON_RETURN_GAP_MS);
      back();
      expect(scans.map((s) => s.folders)).toEqual([[], []]);
      scans[1].answer.resolve(result([], ['/home/u/Downloads/new.gguf']));
      await settle();
      expect(m.value().assets?.models.map((model) => model.path)).toEqual(['/home/u/Downloads/new.gguf']);
      m.unmount();
      vi.setSystemTime(Date.now() + RESCAN_ON_RETURN_GAP_MS);
      back();
      expect(scans).toHaveLength(2); // a page torn down listens no more
    } finally {
      vi.useRealTimers();
    }
  });

  it('keeps choices made before or during the scan', async () => {
    const m = mountWithSettings(useAssets, blank({ [STORAGE_KEYS.binaryPath]: 'C:\\mine.exe' }));
    act(() => m.settings().actions.setFlagValue('model', 'C:\\picked.gguf'));
    scans[0].answer.resolve(result(['C:\\a.exe'], ['C:\\first.gguf']));
    await settle();
    expect(m.settings().binaryPath).toBe('C:\\mine.exe');
    expect(m.settings().flagValues.model).toBe('C:\\picked.gguf');
    m.unmount();
  });

  it('logs a failed scan and keeps the previous results', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const m = mountWithSettings(useAssets, blank());
    scans[0].answer.resolve(result([], ['C:\\keep.gguf']));
    await settle();
    act(() => m.value().runScan());
    const failure = new Error('disk gone');
    scans[1].answer.reject(failure);
    await settle();
    expect(error).toHaveBeenCalledWith('Scan failed:', failure);
    expect(m.value().assets?.models[0].path).toBe('C:\\keep.gguf');
    expect(m.value().isScanning).toBe(false);
    m.unmount();
  });

  it('adds a new folder once, stores it and scans with the new list', async () => {
    const dirs = vi.spyOn(apiBridge, 'openDirectory');
    const m = mountWithSettings(useAssets, blank({ [STORAGE_KEYS.customFolders]: JSON.stringify(['D:\\AI']) }));
    for (const answer of ['E:\\Models', 'E:\\Models', null]) {
      dirs.mockResolvedValueOnce(answer);
      act(() => m.value().addScanFolder());
      await settle();
    }
    expect(m.settings().customFolders).toEqual(['D:\\AI', 'E:\\Models']);
    expect(scans.map((s) => s.folders)).toEqual([['D:\\AI'], ['D:\\AI', 'E:\\Models']]);
    m.unmount();
  });

  it.each([
    ['the newer scan answers first', [1, 0]],
    ['the older scan answers first', [0, 1]],
  ])('overlapping scans: the newest answer wins and scanning lasts until the last ends (%s)', async (_, order) => {
    vi.spyOn(apiBridge, 'openDirectory').mockResolvedValueOnce('E:\\Models');
    const m = mountWithSettings(useAssets, blank());
    act(() => m.value().addScanFolder());
    await settle();
    expect(scans).toHaveLength(2);
    const answers = [result([], ['C:\\old.gguf']), result([], ['C:\\old.gguf', 'E:\\Models\\new.gguf'])];
    scans[order[0]].answer.resolve(answers[order[0]]);
    await settle();
    expect(m.value().isScanning).toBe(true);
    scans[order[1]].answer.resolve(answers[order[1]]);
    await settle();
    expect(m.value().isScanning).toBe(false);
    expect(m.value().assets?.models.map((model) => model.path)).toEqual(['C:\\old.gguf', 'E:\\Models\\new.gguf']);
    m.unmount();
  });

  it('shows an older answer while the newer scan fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const m = mountWithSettings(useAssets, blank());
    act(() => m.value().runScan());
    scans[1].answer.reject(new Error('gone'));
    await settle();
    expect(m.value().isScanning).toBe(true);
    scans[0].answer.resolve(result([], ['C:\\only.gguf']));
    await settle();
    expect(m.value().isScanning).toBe(false);
    expect(m.value().assets?.models[0].path).toBe('C:\\only.gguf');
    m.unmount();
  });
});

describe('useAssets and the host holding a scan back', () => {
  it('waits while the host says scans wait, and only while one of its own runs', async () => {
    let tell: (event: { waiting: number }) => void = () => undefined;
    const off = vi.fn();
    vi.spyOn(apiBridge, 'onScanWait').mockImplementation((callback) => {
      tell = callback;
      return Promise.resolve(off);
    });
    const m = mountWithSettings(useAssets, blank());
    await settle();
    expect(m.value().isWaiting).toBe(false);
    act(() => tell({ waiting: 1 }));
    expect(m.value().isWaiting).toBe(true);
    act(() => tell({ waiting: 0 }));
    expect(m.value().isWaiting).toBe(false);

    act(() => tell({ waiting: 2 }));
    scans[0].answer.resolve(result([], []));
    await settle();
    // Its scan has answered: nothing of its own waits, whatever else the host holds.
    expect(m.value().isScanning).toBe(false);
    expect(m.value().isWaiting).toBe(false);
    m.unmount();
    expect(off).toHaveBeenCalledTimes(1);
  });
});

describe('useAssets and the host telling waits in the other order', () => {
  // Two changes of the count may be told in the other order; the greater number is the newer.
  it.each([
    [
      'in order',
      [
        { waiting: 1, sequence: 1 },
        { waiting: 0, sequence: 2 },
      ],
    ],
    [
      'the older last',
      [
        { waiting: 0, sequence: 2 },
        { waiting: 1, sequence: 1 },
      ],
    ],
    [
      'two scans, shuffled',
      [
        { waiting: 2, sequence: 2 },
        { waiting: 0, sequence: 4 },
        { waiting: 1, sequence: 1 },
        { waiting: 1, sequence: 3 },
      ],
    ],
  ])('%s: the scan under way is shown scanning, not waiting', async (_label, events) => {
    let tell: (event: ScanWaitEvent) => void = () => undefined;
    vi.spyOn(apiBridge, 'onScanWait').mockImplementation((callback) => {
      tell = callback;
      return Promise.resolve(vi.fn());
    });
    const m = mountWithSettings(useAssets, blank());
    await settle();
    for (const event of events) act(() => tell(event));
    expect(m.value().isScanning).toBe(true);
    expect(m.value().isWaiting).toBe(false);
    m.unmount();
  });
});

describe('useAssets choices', () => {
  const projectors: readonly FileFilter[] = [{ name: 'Projector GGUF', extensions: ['gguf'] }];

  it.each([
    [
      'openModel',
      [],
      {
        filters: [
          { name: 'GGUF Models', extensions: ['gguf', 'bin'] },
          { name: 'All Files', extensions: ['*'] },
        ],
      },
      'model',
    ],
    ['selectBinary', [], { filters: [{ name: 'Executables', extensions: ['exe', 'bat', 'cmd', '*'] }] }, 'binary'],
    ['browseFlagFile', ['mmproj', projectors], { filters: [{ name: 'Projector GGUF', extensions: ['gguf'] }] }, 'mmproj'],
    ['browseFlagFile', ['chat_template_file', undefined], undefined, 'chat_template_file'],
    ['browseFlagFile', ['chat_template_file', []], undefined, 'chat_template_file'],
  ] as [string, unknown[], OpenFileOptions | undefined, string][])(
    '%s hands the dialog its filters and applies the path (%j)',
    async (action, args, filters, target) => {
      const open = vi.spyOn(apiBridge, 'openFile').mockResolvedValue('C:\\chosen file');
      const m = mountWithSettings(useAssets, blank());
      const api = m.value() as unknown as Record<string, (...a: unknown[]) => void>;
      act(() => api[action](...args));
      await settle();
      expect(open.mock.calls).toEqual([filters === undefined ? [undefined] : [filters]]);
      if (target === 'binary') expect(m.settings().binaryPath).toBe('C:\\chosen file');
      else {
        expect(m.settings().flagValues[target]).toBe('C:\\chosen file');
        expect(m.settings().enabledFlags[target]).toBe(true);
      }
      m.unmount();
    },
  );

  it('on a Linux host asks for the executable among all files', async () => {
    (globalThis as { orvaneHostInfo?: unknown }).orvaneHostInfo = { platform: 'posix' };
    try {
      const open = vi.spyOn(apiBridge, 'openFile').mockResolvedValue(null);
      const m = mountWithSettings(useAssets, blank());
      act(() => m.value().selectBinary());
      await settle();
      expect(open.mock.calls).toEqual([[{ filters: [{ name: 'Executables', extensions: ['*'] }] }]]);
      m.unmount();
    } finally {
      delete (globalThis as { orvaneHostInfo?: unknown }).orvaneHostInfo;
    }
  });

  it('browses a folder for an option and ignores a cancelled dialog', async () => {
    vi.spyOn(apiBridge, 'openDirectory').mockResolvedValueOnce('D:\\cache').mockResolvedValueOnce(null);
    const open = vi.spyOn(apiBridge, 'openFile').mockResolvedValue(null);
    const m = mountWithSettings(useAssets, blank());
    act(() => m.value().browseFlagDirectory('slot_save_path'));
    await settle();
    expect(m.settings().flagValues.slot_save_path).toBe('D:\\cache');
    expect(m.settings().enabledFlags.slot_save_path).toBe(true);
    act(() => m.value().browseFlagDirectory('slot_save_path'));
    act(() => m.value().openModel());
    await settle();
    expect(open).toHaveBeenCalledTimes(1);
    expect(m.settings().flagValues.slot_save_path).toBe('D:\\cache');
    expect(m.settings().enabledFlags.model).toBeFalsy();
    m.unmount();
  });

  it('selects found assets into the executable or the given option', () => {
    const m = mountWithSettings(useAssets, blank());
    const [binary, draft, main] = [result(['C:\\b.exe'], []).binaries[0], ...result([], ['C:\\d.gguf', 'C:\\m.gguf']).models];
    act(() => m.value().selectDiscoveredBinary(binary));
    act(() => m.value().selectDiscoveredModel(draft, 'model_draft'));
    act(() => m.value().selectDiscoveredModel(main));
    const s = m.settings();
    expect(s.binaryPath).toBe('C:\\b.exe');
    expect([s.flagValues.model_draft, s.flagValues.model]).toEqual(['C:\\d.gguf', 'C:\\m.gguf']);
    expect([s.enabledFlags.model_draft, s.enabledFlags.model]).toEqual([true, true]);
    act(() => m.value().selectDiscoveredModel({ path: 'C:\\adapters\\style.gguf' }, 'lora'));
    const args = buildCommandArgs(m.settings().flags, m.settings().flagValues, m.settings().enabledFlags, 'C:\\b.exe');
    expect(args.slice(args.indexOf('--lora'), args.indexOf('--lora') + 2)).toEqual(['--lora', 'C:\\adapters\\style.gguf']);
    m.unmount();
  });
});
