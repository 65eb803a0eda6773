import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import type { ScanResult } from '../../bridge';
import { AssetVaultModal } from './AssetVaultModal';
import type { AssetsApi } from './useAssets';
import { vaultFilterStore, vaultTabStore } from './vaultState';
import { byTestId, click, mountPoint, pressKey, typeInto } from '../../test/dom';
import type { DomMount } from '../../test/dom';
import { VAULT_ROW_PX } from './VaultList';

const SCAN: ScanResult = {
  binaries: [
    { name: 'llama-server.exe', path: 'C:\\llama\\llama-server.exe', type: 'server' },
    { name: 'llama-cli.exe', path: 'C:\\Tools\\llama-cli.exe', type: 'cli', fromPath: true },
  ],
  models: [
    { name: 'qwen2.5-7b.gguf', path: 'D:\\LM Studio\\Qwen\\qwen2.5-7b.gguf', sizeGB: 4.68, folder: 'D:\\LM Studio\\Qwen' },
    { name: 'llama-8b.gguf', path: 'D:\\Models\\llama-8b.gguf', sizeGB: 4.92, folder: 'D:\\Models' },
  ],
  projectors: [{ name: 'mmproj-f16.gguf', path: 'D:\\Models\\mmproj-f16.gguf', sizeGB: 0.6, folder: 'D:\\Models' }],
  loras: [{ name: 'style-lora.gguf', path: 'D:\\Loras\\style-lora.gguf', sizeGB: 0.1, folder: 'D:\\Loras' }],
};

let dom: DomMount;

function api(over: Partial<AssetsApi> = {}): AssetsApi {
  return {
    assets: SCAN,
    isScanning: false,
    isWaiting: false,
    runScan: vi.fn(),
    addScanFolder: vi.fn(),
    selectDiscoveredBinary: vi.fn(),
    selectDiscoveredModel: vi.fn(),
    openModel: vi.fn(),
    selectBinary: vi.fn(),
    browseFlagFile: vi.fn(),
    browseFlagDirectory: vi.fn(),
    ...over,
  };
}

function render(a: AssetsApi, onClose = vi.fn(), isOpen = true, customFolders: readonly string[] = []) {
  dom.render(<AssetVaultModal isOpen={isOpen} onClose={onClose} assets={a} customFolders={customFolders} />);
  return onClose;
}

const q = (id: string) => byTestId(id, dom.container) as HTMLElement;
const rows = () => [...dom.container.querySelectorAll('[data-testid="vault-row"]')];
const button = (text: string, within: Element = dom.container) =>
  [...within.querySelectorAll('button')].find((b) => b.textContent === text) as HTMLButtonElement;

const type = (text: string) => typeInto(q('vault-filter'), text);

beforeEach(() => {
  vaultTabStore.set('models');
  vaultFilterStore.set('');
  dom = mountPoint();
});
afterEach(() => {
  dom.cleanup();
});

describe('AssetVaultModal', () => {
  it('shows the header, unfiltered counts and the model rows', () => {
    render(api());
    expect(dom.container.textContent).toContain('Local Asset Vault & Auto-Discovery');
    expect(q('vault-total').textContent).toBe('6 FOUND');
    expect(dom.container.textContent).toContain('Auto-scans your local system for llama.cpp binaries, GGUF weights, and vision projectors');
    expect(['models', 'binaries', 'projectors', 'loras'].map((t) => q(`vault-tab-${t}`).textContent)).toEqual([
      'GGUF Models (2)',
      'Llama Binaries (2)',
      'Vision Projectors (1)',
      'LoRA Adapters (1)',
    ]);
    expect((q('vault-filter') as HTMLInputElement).placeholder).toBe('Filter detected models, weights, or binaries...');
    expect(rows()[0].textContent).toContain('4.68 GB');
    const pathLine = [...rows()[0].querySelectorAll('[title]')].find((e) => e.textContent === SCAN.models[0].path);
    expect(pathLine?.getAttribute('title')).toBe(SCAN.models[0].path);
    expect(button('Load Model (-m)').title).toBe('Load as primary model (-m / --model)');
    expect(button('Draft').title).toBe('Load as speculative draft model');
    expect(dom.container.textContent).toContain('Scanned folders: Downloads, Models, Ollama, LM Studio, HuggingFace, WinGet');
  });

  it("on a Linux host names the folders the shell says it scans, the user's own and the rest", () => {
    (globalThis as { orvaneHostInfo?: unknown }).orvaneHostInfo = { platform: 'posix', scanFolders: ['~/Downloads', '/opt/models'] };
    try {
      render(api(), vi.fn(), true, ['/data/gguf']);
      expect(q('vault-scanned').textContent).toBe(
        'Scanned folders: ~/Downloads, /opt/models, /data/gguf, the folders on PATH, the folder Orvane was started in',
      );
      expect(q('vault-scanned').textContent).not.toContain('WinGet');
    } finally {
      delete (globalThis as { orvaneHostInfo?: unknown }).orvaneHostInfo;
    }
  });

  it('shows names and paths isolated, their direction controls as codes, on every tab', () => {
    const spoof = { name: 'rtl-\u202efdp.exe.gguf', path: '/home/u/\u202eevil/rtl-\u202efdp.exe.gguf', sizeGB: 1, folder: '/home/u' };
    render(api({ assets: { binaries: [{ ...spoof, type: 'server' }], models: [spoof], projectors: [spoof], loras: [spoof] } }));
    for (const tab of ['models', 'binaries', 'projectors', 'loras']) {
      click(q(`vault-tab-${tab}`));
      const names = [...rows()[0].querySelectorAll('bdi')].map((b) => [b.textContent, b.getAttribute('title')]);
      expect(names).toEqual([
        ['rtl-⟨U+202E⟩fdp.exe.gguf', null],
        ['/home/u/⟨U+202E⟩evil/rtl-⟨U+202E⟩fdp.exe.gguf', '/home/u/⟨U+202E⟩evil/rtl-⟨U+202E⟩fdp.exe.gguf'],
      ]);
      expect(rows()[0].textContent).not.toContain('\u202e');
    }
  });

  it('filters by name or path in any letter case, keeping the counts', () => {
    render(api());
    type('lm studio');
    expect(rows().map((r) => r.textContent)).toEqual([expect.stringContaining('qwen2.5-7b.gguf')]);
    expect(q('vault-tab-models').textContent).toBe('GGUF Models (2)');
    type('   ');
    expect(rows()).toHaveLength(2);
    type('nothing-like-this');
    expect(q('vault-empty').textContent).toBe(
      'No GGUF models discovered yet' +
        'Click "+ Add Folder to Scan" to point to your model storage (e.g. LM Studio, Ollama, Hugging Face, or custom drive).',
    );
  });

  it.each([
    ['models', 'Load Model (-m)', 'selectDiscoveredModel', [SCAN.models[0], 'model']],
    ['models', 'Draft', 'selectDiscoveredModel', [SCAN.models[0], 'model_draft']],
    ['binaries', 'Set Active Executable', 'selectDiscoveredBinary', [SCAN.binaries[0]]],
    ['projectors', 'Set as --mmproj', 'selectDiscoveredModel', [SCAN.projectors[0], 'mmproj']],
    ['loras', 'Set as --lora', 'selectDiscoveredModel', [SCAN.loras[0], 'lora']],
  ] as const)('on %s, "%s" calls %s and closes', (tab, label, action, args) => {
    const a = api();
    const onClose = render(a);
    click(q(`vault-tab-${tab}`));
    click(button(label, rows()[0]));
    expect((a[action] as ReturnType<typeof vi.fn>).mock.calls).toEqual([args]);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('shows binary badges and the empty texts of the other tabs', () => {
    render(api({ assets: { ...SCAN, projectors: [], loras: [] } }));
    click(q('vault-tab-binaries'));
    const [server, cli] = rows();
    expect(server.querySelector('[data-testid="binary-type"]')!.className).toContain('cyan');
    expect(cli.querySelector('[data-testid="binary-type"]')!.textContent).toBe('CLI');
    expect(cli.querySelector('[data-testid="binary-type"]')!.className).toContain('purple');
    expect([server.textContent!.includes('SYSTEM PATH'), cli.textContent!.includes('SYSTEM PATH')]).toEqual([false, true]);
    click(q('vault-tab-projectors'));
    expect(q('vault-empty').textContent).toBe('No multimodal projector files (mmproj-*.gguf) detected');
    click(q('vault-tab-loras'));
    expect(q('vault-empty').textContent).toBe('No LoRA adapter files detected');
    render(api({ assets: null }));
    expect(q('vault-total').textContent).toBe('0 FOUND');
    click(q('vault-tab-binaries'));
    expect(q('vault-empty').textContent).toBe(
      'No llama binaries discovered in standard paths' +
        'Use Browse in the top bar or click "+ Add Folder to Scan" to select your llama.cpp build folder.',
    );
  });

  it('rescans, adds folders and disables the rescan while scanning', () => {
    const a = api();
    render(a);
    click(q('vault-rescan'));
    click(button('+ Add Folder to Scan'));
    expect(a.runScan).toHaveBeenCalledTimes(1);
    expect(a.addScanFolder).toHaveBeenCalledTimes(1);
    render(api({ isScanning: true }));
    expect(q('vault-rescan').textContent).toBe('Scanning PC...');
    expect((q('vault-rescan') as HTMLButtonElement).disabled).toBe(true);
    expect(q('vault-rescan').querySelector('.animate-spin')).not.toBeNull();
  });

  it('says when a scan waits for the host, and what a scan that stopped left out', () => {
    render(api({ isScanning: true, isWaiting: true }));
    expect(q('vault-rescan').textContent).toBe('Waiting to scan...');
    expect(q('vault-rescan').title).toMatch(/help runs or other scans/i);
    expect(q('vault-rescan').querySelector('.animate-spin')).toBeNull();
    expect(dom.container.querySelector('[data-testid="vault-scan-notice"]')).toBeNull();

    const notice = 'The scan stopped after 30 s: /mnt/nas did not answer. The lists hold what was found until then.';
    render(api({ assets: { ...SCAN, notice } }));
    expect(q('vault-scan-notice').textContent).toBe(notice);
    expect(q('vault-rescan').textContent).toBe('Rescan System');
  });

  it('closes on Escape, the cross and Close Vault, not on the backdrop, and reopens as left', () => {
    const onClose = render(api());
    click(q('vault-backdrop'));
    expect(onClose).not.toHaveBeenCalled();
    pressKey('Escape');
    click(q('vault-x'));
    click(q('vault-close'));
    expect(onClose).toHaveBeenCalledTimes(3);

    click(q('vault-tab-binaries'));
    type('cli');
    dom.unmount();
    render(api(), vi.fn(), false);
    expect(dom.container.innerHTML).toBe('');
    const closed = render(api(), vi.fn(), false);
    pressKey('Escape');
    expect(closed).not.toHaveBeenCalled();
    render(api());
    expect(q('vault-tab-binaries').getAttribute('aria-pressed')).toBe('true');
    expect((q('vault-filter') as HTMLInputElement).value).toBe('cli');
    expect(rows()).toHaveLength(1);
  });
});

describe('AssetVaultModal with 10,000 models', () => {
  const models = Array.from({ length: 10_000 }, (_, i) => {
    const name = `model-${String(i).padStart(5, '0')}.gguf`;
    return { name, path: `/home/u/Models/${name}`, sizeGB: 1, folder: '/home/u/Models' };
  });
  const many: ScanResult = { ...SCAN, models, loras: models.map((m) => ({ ...m, name: `lora-${m.name}` })) };
  const names = () => rows().map((r) => r.querySelector('.font-semibold')?.textContent);
  const scrollList = (top: number) =>
    act(() => {
      const list = q('vault-list');
      list.scrollTop = top;
      list.dispatchEvent(new Event('scroll'));
    });

  it('draws a screenful of rows, reaches the last by scrolling and acts on it', () => {
    const a = api({ assets: many });
    const onClose = render(a);
    expect(q('vault-total').textContent).toBe('20003 FOUND');
    expect(q('vault-tab-models').textContent).toBe('GGUF Models (10000)');
    expect(rows().length).toBeGreaterThan(0);
    expect(rows().length).toBeLessThan(40);
    expect(names()[0]).toBe('model-00000.gguf');
    // The list is as tall as all its rows, so the scroll bar reaches the end.
    const height = parseFloat((q('vault-list').firstElementChild as HTMLElement).style.height);
    expect(height).toBeGreaterThan(10_000 * VAULT_ROW_PX);
    scrollList(height);
    expect(rows().length).toBeLessThan(40);
    const last = rows().find((r) => r.textContent?.includes('model-09999.gguf'))!;
    expect(last).toBeDefined();
    click(button('Load Model (-m)', last));
    expect(a.selectDiscoveredModel).toHaveBeenCalledWith(models[9_999], 'model');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('filters to any model, and a new filter or tab starts again at the top', () => {
    const a = api({ assets: many });
    render(a);
    scrollList(5_000 * VAULT_ROW_PX);
    expect(names()).not.toContain('model-00000.gguf');
    type('MODEL-0999');
    expect(names()).toEqual(Array.from({ length: 10 }, (_, i) => `model-0999${i}.gguf`));
    expect(q('vault-list').scrollTop).toBe(0);
    type('model-07777');
    expect(names()).toEqual(['model-07777.gguf']);
    type('');
    click(q('vault-tab-loras'));
    expect(q('vault-list').scrollTop).toBe(0);
    expect(rows().length).toBeLessThan(40);
    expect(names()[0]).toBe('lora-model-00000.gguf');
    click(button('Set as --lora', rows()[0]));
    expect(a.selectDiscoveredModel).toHaveBeenCalledWith(many.loras[0], 'lora');
  });
});
