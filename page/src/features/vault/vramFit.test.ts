import { describe, expect, it } from 'vitest';
import type { GpuInfo, ModelAsset, SystemInfo } from '../../bridge';
import { vramFit } from './vramFit';

const model = (path: string, sizeGB: number): ModelAsset => ({ name: path, path, sizeGB, folder: '' });
const sys = (gpus: GpuInfo[]): SystemInfo => ({ totalMemGB: 32, freeMemGB: 1, usedMemGB: 31, cpuModel: '', cpuCores: 4, gpus });
const gpu = (vramGB: number | null): GpuInfo => ({ name: 'GPU', vramGB });

describe('vramFit', () => {
  it.each([
    ['green when est <= 90 % of the memory', 4, 8, { tone: 'green', label: '100% GPU (~4.6G / 8G)' }],
    ['amber when est is over 90 % but the size fits', 6.5, 8, { tone: 'amber', label: 'Tight Fit (~7.5G / 8G)' }],
    ['amber at size equal to memory', 8, 8, { tone: 'amber', label: 'Tight Fit (~9.2G / 8G)' }],
    ['red beyond the memory', 9, 8, { tone: 'red', label: 'Needs RAM Offload (9G > 8G)' }],
    ['green exactly at the ratio', 4.7, 6, { tone: 'green', label: '100% GPU (~5.4G / 6G)' }],
    ['shortest decimals for fractional memory', 9.36, 23.5, { tone: 'green', label: '100% GPU (~10.8G / 23.5G)' }],
    ['the estimate rounded as a decimal figure (19.55 is 19.6)', 17, 21.7, { tone: 'amber', label: 'Tight Fit (~19.6G / 21.7G)' }],
  ])('%s', (_case, s, v, expected) => {
    expect(vramFit('C:\\m\\a.gguf', [model('C:\\m\\a.gguf', s)], sys([gpu(v)]))).toEqual(expected);
  });

  it('uses the first model with exactly that path and the first GPU', () => {
    const models = [model('c:\\m\\a.gguf', 1), model('C:\\m\\a.gguf', 9), model('C:\\m\\a.gguf', 1)];
    expect(vramFit('C:\\m\\a.gguf', models, sys([gpu(8), gpu(48)]))?.tone).toBe('red');
  });

  it.each([
    ['no model path', '', [model('', 4)], sys([gpu(8)])],
    ['model not among the scan results', 'D:\\b.gguf', [model('C:\\m\\a.gguf', 4)], sys([gpu(8)])],
    ['no scan answer', 'C:\\m\\a.gguf', null, sys([gpu(8)])],
    ['size 0', 'C:\\m\\a.gguf', [model('C:\\m\\a.gguf', 0)], sys([gpu(8)])],
    ['no system answer', 'C:\\m\\a.gguf', [model('C:\\m\\a.gguf', 4)], null],
    ['no GPU', 'C:\\m\\a.gguf', [model('C:\\m\\a.gguf', 4)], sys([])],
    ['GPU without a memory figure', 'C:\\m\\a.gguf', [model('C:\\m\\a.gguf', 4)], sys([gpu(null)])],
    ['only a later GPU has a figure', 'C:\\m\\a.gguf', [model('C:\\m\\a.gguf', 4)], sys([gpu(null), gpu(8)])],
  ])('no badge: %s', (_case, path, models, info) => {
    expect(vramFit(path, models, info)).toBeNull();
  });
});
