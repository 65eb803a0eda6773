import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { GpuInfo, SystemInfo } from '../../bridge';
import { SystemChips } from './SystemChips';
import { byTestId, mountPoint } from '../../test/dom';
import type { DomMount } from '../../test/dom';

let dom: DomMount;
const q = (id: string) => byTestId(id, dom.container);

const info = (gpus: GpuInfo[]): SystemInfo => ({
  totalMemGB: 31.9,
  freeMemGB: 20,
  usedMemGB: 11.9,
  cpuModel: 'CPU',
  cpuCores: 16,
  gpus,
});

beforeEach(() => {
  dom = mountPoint();
});

afterEach(() => {
  dom.cleanup();
});

describe('SystemChips', () => {
  it('shows nothing before the first answer', () => {
    dom.render(<SystemChips systemInfo={null} />);
    expect(dom.container.innerHTML).toBe('');
  });

  it.each([
    ['no GPU', [], null, null, null],
    ['a first GPU without a name', [{ name: '' }, { name: 'Second' }], null, null, null],
    ['no memory figure', [{ name: 'RTX', vramGB: null, gpuUtilPercent: 40 }], 'GPU: RTX', null, 'RTX | Total: 0GB'],
    ['total only', [{ name: 'RTX', vramGB: 8 }], 'GPU: RTX8GB VRAM', '8GB VRAM', 'RTX | Total: 8GB'],
    [
      'used, total and load',
      [{ name: 'RTX', vramGB: 24, usedVramGB: 3.2, gpuUtilPercent: 0 }],
      'GPU: RTX3.2GB / 24GB(0%)',
      '3.2GB / 24GB(0%)',
      'RTX | Total: 24GB',
    ],
  ] as const)('%s', (_name, gpus, chip, badge, title) => {
    dom.render(<SystemChips systemInfo={info([...gpus] as GpuInfo[])} />);
    expect(q('chip-cpu')!.textContent).toBe('CPU: 16 Cores');
    expect(q('chip-ram')!.textContent).toBe('RAM: 11.9GB / 31.9GB');
    expect(q('chip-gpu')?.textContent ?? null).toBe(chip);
    expect(q('chip-gpu-vram')?.textContent ?? null).toBe(badge);
    expect(q('chip-gpu')?.getAttribute('title') ?? null).toBe(title);
  });
});
