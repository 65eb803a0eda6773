import { describe, expect, it } from 'vitest';
import type { BinaryAsset, ScanResult } from '../../bridge';
import { firstPicks } from './useAssets';

const bin = (path: string, type: string): BinaryAsset => ({ name: path.split('/').at(-1)!, path, type });
const answer = (binaries: BinaryAsset[]): ScanResult => ({
  binaries,
  models: [{ name: 'a.gguf', path: '/m/a.gguf', sizeGB: 1, folder: '/m' }],
  projectors: [],
  loras: [],
});

describe('firstPicks', () => {
  it.each([
    [
      'the server of a build folder whose walk lists the cli first',
      [bin('/b/llama-cli', 'cli'), bin('/b/llama-server', 'server'), bin('/c/llama-server', 'server')],
      '/b/llama-server',
    ],
    ['the first executable when none is a server', [bin('/b/llama-cli', 'cli'), bin('/b/llama-mtmd-cli', 'cli')], '/b/llama-cli'],
    ['nothing when the scan found no executable', [], undefined],
  ])('picks %s', (_case, binaries, expected) => {
    expect(firstPicks(answer(binaries), { binary: true, model: true })).toEqual({
      ...(expected !== undefined ? { binaryPath: expected } : {}),
      modelPath: '/m/a.gguf',
    });
  });

  it('picks only for the choices that were empty', () => {
    expect(firstPicks(answer([bin('/b/llama-server', 'server')]), { binary: false, model: true })).toEqual({ modelPath: '/m/a.gguf' });
    expect(firstPicks(answer([bin('/b/llama-server', 'server')]), { binary: true, model: false })).toEqual({
      binaryPath: '/b/llama-server',
    });
  });
});
