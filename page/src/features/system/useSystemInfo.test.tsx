import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apiBridge } from '../../bridge';
import type { SystemInfo } from '../../bridge';
import { STORAGE_KEYS } from '../../model/constants';
import { SYSTEM_INFO_POLL_MS } from './constants';
import { deferred, memoryDeps, mountWithSettings, settle } from '../../test/settingsHarness';
import { useSystemInfo } from './useSystemInfo';

const answer = (cpuCores: number, gpuName = ''): SystemInfo => ({
  totalMemGB: 32,
  freeMemGB: 20,
  usedMemGB: 12,
  cpuModel: 'CPU',
  cpuCores,
  gpus: gpuName === '' ? [] : [{ name: gpuName, vramGB: 8 }],
});

/** Stored values with the GPU options at 0 / "off" and both switched off. */
const storedOff = () =>
  memoryDeps({
    [STORAGE_KEYS.flagValues]: JSON.stringify({ n_gpu_layers: 0, flash_attn: 'off', temp: 0.7 }),
    [STORAGE_KEYS.enabledFlags]: JSON.stringify({ n_gpu_layers: false, temp: true }),
  });

let calls: ReturnType<typeof deferred<SystemInfo>>[];

beforeEach(() => {
  vi.useFakeTimers();
  calls = [];
  vi.spyOn(apiBridge, 'getSystemInfo').mockImplementation(() => {
    const d = deferred<SystemInfo>();
    calls.push(d);
    return d.promise;
  });
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('useSystemInfo', () => {
  it('asks at mount and every 2,500 ms without waiting, the last answer to arrive winning', async () => {
    const m = mountWithSettings(useSystemInfo);
    expect(calls).toHaveLength(1);
    act(() => vi.advanceTimersByTime(SYSTEM_INFO_POLL_MS - 1));
    expect(calls).toHaveLength(1);
    act(() => vi.advanceTimersByTime(1));
    act(() => vi.advanceTimersByTime(SYSTEM_INFO_POLL_MS));
    expect(calls).toHaveLength(3);
    expect(m.value().getSnapshot()).toBeNull();

    calls[2].resolve(answer(3));
    await settle();
    expect(m.value().getSnapshot()?.cpuCores).toBe(3);
    calls[0].resolve(answer(1));
    await settle();
    expect(m.value().getSnapshot()?.cpuCores).toBe(1);
    calls[1].reject(new Error('busy'));
    await settle();
    expect(m.value().getSnapshot()?.cpuCores).toBe(1);

    m.unmount();
    act(() => vi.advanceTimersByTime(SYSTEM_INFO_POLL_MS * 4));
    expect(calls).toHaveLength(3);
  });

  it('rests while the page is hidden, and asks at once when it is shown again', async () => {
    let state: DocumentVisibilityState = 'visible';
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => state);
    const show = (next: DocumentVisibilityState) => {
      state = next;
      act(() => void document.dispatchEvent(new Event('visibilitychange')));
    };
    const m = mountWithSettings(useSystemInfo);
    act(() => vi.advanceTimersByTime(SYSTEM_INFO_POLL_MS));
    expect(calls).toHaveLength(2);
    show('hidden');
    act(() => vi.advanceTimersByTime(SYSTEM_INFO_POLL_MS * 10));
    expect(calls).toHaveLength(2);
    show('visible');
    expect(calls).toHaveLength(3);
    show('visible');
    expect(calls).toHaveLength(3);
    act(() => vi.advanceTimersByTime(SYSTEM_INFO_POLL_MS));
    expect(calls).toHaveLength(4);
    calls[3].resolve(answer(6));
    await settle();
    expect(m.value().getSnapshot()?.cpuCores).toBe(6);
    m.unmount();
    show('visible');
    expect(calls).toHaveLength(4);
  });

  it('tunes the GPU options on the first answer naming a real GPU, keeping changes made meanwhile', async () => {
    const m = mountWithSettings(useSystemInfo, storedOff());
    act(() => m.settings().actions.setFlagValue('ctx_size', 4096));
    calls[0].resolve(answer(8, 'NVIDIA GeForce RTX 3070'));
    await settle();
    const s = m.settings();
    expect(s.flagValues).toMatchObject({ n_gpu_layers: 99, flash_attn: 'off', temp: 0.7, ctx_size: 4096 });
    expect(s.enabledFlags).toMatchObject({ n_gpu_layers: true, flash_attn: true, temp: true });
    m.unmount();
  });

  it.each([
    ['the first answer names only a remote adapter', 'Microsoft REMOTE Display Adapter', ''],
    ['only a poll answer names a GPU', '', 'NVIDIA GeForce RTX 3070'],
  ])('does not tune when %s', async (_case, firstGpu, pollGpu) => {
    const m = mountWithSettings(useSystemInfo, storedOff());
    calls[0].resolve(answer(8, firstGpu));
    await settle();
    act(() => vi.advanceTimersByTime(SYSTEM_INFO_POLL_MS));
    calls[1].resolve(answer(8, pollGpu));
    await settle();
    expect(m.settings().flagValues).toMatchObject({ n_gpu_layers: 0, flash_attn: 'off' });
    expect(m.settings().enabledFlags.n_gpu_layers).toBe(false);
    m.unmount();
  });

  it('keeps a stored 35 layers and switches it on', async () => {
    const m = mountWithSettings(
      useSystemInfo,
      memoryDeps({ [STORAGE_KEYS.flagValues]: JSON.stringify({ n_gpu_layers: 35 }), [STORAGE_KEYS.enabledFlags]: '{}' }),
    );
    calls[0].resolve(answer(8, 'AMD Radeon RX 6800'));
    await settle();
    expect(m.settings().flagValues).toMatchObject({ n_gpu_layers: 35, flash_attn: 'on' });
    expect(m.settings().enabledFlags).toMatchObject({ n_gpu_layers: true, flash_attn: true });
    m.unmount();
  });
});
