import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ScanResult } from '../../bridge';
import { AssetVaultModal } from './AssetVaultModal';
import type { AssetsApi } from './useAssets';
import { vaultFilterStore, vaultTabStore } from './vaultState';
import { byTestId, click, mountPoint, pressKey, typeInto } from '../../test/dom';
import type { DomMount } from '../../test/dom';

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
    runScan: vi.fn(),
    addScanFolder: vi.fn(),
    selectDiscoveredBinary: vi.fn(),
    selectDiscoveredModel: vi.fn(),
    openModel: vi.fn(),
    selectBinary: vi.fn(),
    browseForOption: vi.fn(),
    ...over,
  };
}

function render(a: AssetsApi, onClose = vi.fn(), isOpen = true) {
  dom.render(<AssetVaultModal isOpen={isOpen} onClose={onClose} assets={a} customFolders={[]} />);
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
