import { describe, expect, it } from 'vitest';
import type { ScanResult } from '../../bridge';
import { binaryChoices, binaryLabel, modelChoices, modelLabel } from './choices';

const SCAN: ScanResult = {
  binaries: [
    { name: 'llama-server.exe', path: 'C:\\llama\\llama-server.exe', type: 'server' },
    { name: 'llama-cli', path: '/usr/bin/llama-cli', type: 'cli', fromPath: true },
  ],
  models: [
    { name: 'a.gguf', path: '/m/a.gguf', sizeGB: 4.37, folder: '/m' },
    { name: 'b.gguf', path: '/m/b.gguf', sizeGB: 0, folder: '/m' },
  ],
  projectors: [{ name: 'mmproj-x.gguf', path: '/m/mmproj-x.gguf', sizeGB: 0.6, folder: '/m' }],
  loras: [{ name: 'l.gguf', path: '/m/l.gguf', sizeGB: 0.1, folder: '/m' }],
};

describe('binaryChoices', () => {
  it.each([
    ['nothing chosen, no scan', null, '', []],
    ['nothing chosen keeps the scan order', SCAN, '', SCAN.binaries],
    ['a scanned path adds nothing', SCAN, '/usr/bin/llama-cli', SCAN.binaries],
  ])('%s', (_name, scan, path, expected) => {
    expect(binaryChoices(scan, path)).toEqual(expected);
  });

  it.each([
    ['D:\\Builds\\My-Server.EXE', 'My-Server.EXE', 'server'],
    ['/opt/llama/llama-cli', 'llama-cli', 'cli'],
    ['/opt/LLAMA-SERVER/run', 'run', 'server'],
    ['/opt/build/', 'Custom Binary', 'cli'],
    ['C:\\server-builds\\', 'Custom Binary', 'server'],
  ])('a path outside the scan (%s) stands first', (path, name, type) => {
    const list = binaryChoices(SCAN, path);
    expect(list[0]).toEqual({ name, path, type });
    expect(list.slice(1)).toEqual(SCAN.binaries);
    expect(binaryChoices(null, path)).toEqual([{ name, path, type }]);
  });

  it('matches the path exactly, not by case', () => {
    expect(binaryChoices(SCAN, 'c:\\llama\\llama-server.exe')).toHaveLength(3);
  });

  it('labels an entry with its type in brackets', () => {
    expect(binaryLabel(SCAN.binaries[0])).toBe('llama-server.exe (server)');
  });
});

describe('modelChoices', () => {
  it('lists only the models, never projectors or adapters', () => {
    expect(modelChoices(SCAN, '').map((m) => m.path)).toEqual(['/m/a.gguf', '/m/b.gguf']);
    expect(modelChoices(SCAN, '/m/mmproj-x.gguf').map((m) => m.path)).toEqual(['/m/mmproj-x.gguf', '/m/a.gguf', '/m/b.gguf']);
  });

  it.each([
    ['/elsewhere/c.gguf', 'c.gguf'],
    ['C:\\Models\\d.gguf', 'd.gguf'],
    ['/models/', 'Custom Model'],
  ])('a model path outside the scan (%s) stands first without a size', (path, name) => {
    expect(modelChoices(SCAN, path)[0]).toEqual({ name, path, sizeGB: 0, folder: '' });
    expect(modelChoices(null, path)).toHaveLength(1);
  });

  it('a scanned model path adds nothing', () => {
    expect(modelChoices(SCAN, '/m/b.gguf')).toEqual(SCAN.models);
  });

  it('shows the size only when it is above 0', () => {
    expect(modelLabel(SCAN.models[0])).toBe('a.gguf (4.37GB)');
    expect(modelLabel(SCAN.models[1])).toBe('b.gguf ');
  });

  it('isolates a name that could reorder the label, showing its direction controls', () => {
    expect(modelLabel({ name: 'rtl-\u202efdp.exe.gguf', path: '/m/x', sizeGB: 2, folder: '/m' })).toBe(
      '\u2068rtl-⟨U+202E⟩fdp.exe.gguf\u2069 (2GB)',
    );
    expect(binaryLabel({ name: 'שרת', path: '/b/x', type: 'server' })).toBe('\u2068שרת\u2069 (server)');
  });
});
