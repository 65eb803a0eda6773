import { describe, expect, it } from 'vitest';
import type { GpuInfo, SystemInfo } from '../../bridge';
import { gpuTunedEnabled, gpuTunedValues, namesRealGpu } from './gpuTuning';

const info = (gpus: GpuInfo[]): SystemInfo => ({ totalMemGB: 32, freeMemGB: 16, usedMemGB: 16, cpuModel: 'x', cpuCores: 8, gpus });

describe('namesRealGpu', () => {
  it.each([
    [[], false],
    [[{ name: '' }], false],
    [[{ name: 'Microsoft Remote Display Adapter' }], false],
    [[{ name: 'REMOTE gpu' }], false],
    [[{ name: 'VMware SVGA 3D (Virtual)' }], false],
    [[{ name: 'Remote Adapter' }, { name: 'NVIDIA GeForce RTX 4090', vramGB: 24 }], true],
    [[{ name: 'AMD Radeon RX 7900 XTX' }], true],
  ] as [GpuInfo[], boolean][])('%j -> %s', (gpus, expected) => {
    expect(namesRealGpu(info(gpus))).toBe(expected);
  });

  it('is false for no answer or a list that is not one', () => {
    expect(namesRealGpu(null)).toBe(false);
    expect(namesRealGpu({ ...info([]), gpus: undefined as unknown as GpuInfo[] })).toBe(false);
  });
});

describe('gpuTunedValues', () => {
  it.each([
    [{}, { n_gpu_layers: 99, flash_attn: 'on' }],
    [
      { n_gpu_layers: 0, flash_attn: '' },
      { n_gpu_layers: 99, flash_attn: 'on' },
    ],
    [
      { n_gpu_layers: 0, flash_attn: false },
      { n_gpu_layers: 99, flash_attn: 'on' },
    ],
    [
      { n_gpu_layers: 35, flash_attn: 'off' },
      { n_gpu_layers: 35, flash_attn: 'off' },
    ],
    [
      { n_gpu_layers: '0', flash_attn: 'auto' },
      { n_gpu_layers: '0', flash_attn: 'auto' },
    ],
    [
      { n_gpu_layers: 12, temp: 0.5 },
      { n_gpu_layers: 12, flash_attn: 'on', temp: 0.5 },
    ],
  ])('%j -> %j', (before, after) => {
    expect(gpuTunedValues(before)).toEqual(after);
  });

  it('returns the same map when nothing changes', () => {
    const values = { n_gpu_layers: 20, flash_attn: 'on' };
    expect(gpuTunedValues(values)).toBe(values);
  });
});

describe('gpuTunedEnabled', () => {
  it('switches both options on, also after the user switched them off, and keeps the rest', () => {
    expect(gpuTunedEnabled({ n_gpu_layers: false, temp: true })).toEqual({ n_gpu_layers: true, temp: true, flash_attn: true });
    const on = { n_gpu_layers: true, flash_attn: true };
    expect(gpuTunedEnabled(on)).toBe(on);
  });
});
