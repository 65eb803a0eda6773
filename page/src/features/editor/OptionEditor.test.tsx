import { act, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FileFilter } from '../../catalogue';
import { mergeImportedFlags, parseHelpText } from '../helpingest';
import serverHelp from '../helpingest/fixtures/b4748/help-llama-server.txt?raw';
import { buildCommandArgs } from '../../model/commandArgs';
import { SettingsProvider, useLiveSettings } from '../../model/SettingsProvider';
import type { Settings, SettingsDeps } from '../../model/useSettings';
import { FLAG_COPY_FEEDBACK_MS } from './filterFlags';
import { OptionEditor } from './OptionEditor';
import { useEditorState } from './useEditorState';
import { accessibleName, byTestId, click, clickAndSettle, interactiveControls, mountPoint, stubClipboard, typeInto } from '../../test/dom';
import type { DomMount } from '../../test/dom';
import { useWholeCatalogue } from '../../test/smallCatalogue';

vi.mock('../../catalogue/flags', async (importOriginal) =>
  (await import('../../test/smallCatalogue')).smallFlagsModule(await importOriginal()),
);

let dom: DomMount;
let settings: Settings;
let confirmAnswer = true;
let showEditor: (shown: boolean) => void;
const onBrowseFile = vi.fn<(id: string, fileFilters: readonly FileFilter[] | undefined) => void>();
const onBrowseDirectory = vi.fn<(id: string) => void>();

function deps(stored: Record<string, string>): SettingsDeps {
  return {
    storage: { getItem: (k) => stored[k] ?? null, setItem: () => undefined },
    secrets: { getSecret: async () => null, setSecret: async () => undefined },
    confirm: () => confirmAnswer,
  };
}

function Editor() {
  settings = useLiveSettings();
  const editorState = useEditorState();
  const [shown, setShown] = useState(true);
  showEditor = setShown;
  return shown ? <OptionEditor onBrowseFile={onBrowseFile} onBrowseDirectory={onBrowseDirectory} editorState={editorState} /> : null;
}

function Harness({ stored }: { stored: Record<string, string> }) {
  return (
    <SettingsProvider deps={deps(stored)}>
      <Editor />
    </SettingsProvider>
  );
}

/** Starts with the given values and switches (nothing else stored). */
function mount(values: Record<string, unknown> = {}, enabled: Record<string, boolean> = {}) {
  dom.render(<Harness stored={{ orvane_flag_values: JSON.stringify(values), orvane_enabled_flags: JSON.stringify(enabled) }} />);
}

const card = (id: string) => dom.container.querySelector(`[data-flag-id="${id}"]`) as HTMLElement;
const inCard = (id: string, testId: string) => card(id).querySelector(`[data-testid="${testId}"]`) as HTMLElement;
const q = (testId: string) => byTestId(testId, dom.container) as HTMLElement;
const state = (id: string) => ({ value: settings.flagValues[id], on: settings.enabledFlags[id] === true });

beforeEach(() => {
  dom = mountPoint();
  confirmAnswer = true;
  onBrowseFile.mockClear();
  onBrowseDirectory.mockClear();
});

afterEach(() => {
  dom.cleanup();
  vi.useRealTimers();
});

describe('editing switches an option on', () => {
  it.each([
    // option, what is done in its card, value after, on after
    ['alias', (id: string) => typeInto(inCard(id, 'text-field'), 'm'), 'm', true],
    ['model', (id: string) => typeInto(inCard(id, 'text-field'), 'C:\\a.gguf'), 'C:\\a.gguf', true],
    ['port', (id: string) => typeInto(inCard(id, 'number-field'), '9000'), 9000, true],
    ['port', (id: string) => typeInto(inCard(id, 'number-field'), ''), '', true],
    ['temp', (id: string) => typeInto(inCard(id, 'number-slider'), '1.5'), 1.5, true],
    ['port', (id: string) => click(inCard(id, 'number-reset')), 8080, false],
    ['split_mode', (id: string) => click(card(id).querySelectorAll('[data-testid="enum-entry"]')[1]), 'row', true],
    ['mlock', (id: string) => click(inCard(id, 'bool-enabled')), true, true],
    ['mlock', (id: string) => click(inCard(id, 'bool-omitted')), false, false],
  ])('%s, step %#', (id, act_, value, on) => {
    mount();
    act_(id);
    expect(state(id)).toEqual({ value, on });
  });

  it('leaves an option on when its text is emptied, and only the switch and "Omitted" switch off', () => {
    mount({ mlock: true, alias: 'x' }, { alias: true, mlock: true, port: true });
    typeInto(inCard('alias', 'text-field'), '');
    typeInto(inCard('port', 'number-field'), '');
    expect([state('alias').on, state('port').on]).toEqual([true, true]);
    click(inCard('port', 'number-reset'));
    expect(state('port')).toEqual({ value: 8080, on: true });
    click(inCard('mlock', 'bool-omitted'));
    expect(state('mlock')).toEqual({ value: false, on: false });
    click(inCard('alias', 'flag-switch'));
    expect(state('alias')).toEqual({ value: '', on: false });
  });

  it('draws the boolean and enum choices from value and switch', () => {
    mount({ mlock: true, split_mode: 'row' }, { mlock: true });
    const pressed = (el: Element) => el.getAttribute('aria-pressed');
    expect([pressed(inCard('mlock', 'bool-enabled')), pressed(inCard('mlock', 'bool-omitted'))]).toEqual(['true', 'false']);
    const entries = () => [...card('split_mode').querySelectorAll('[data-testid="enum-entry"]')].map(pressed);
    expect(card('split_mode').textContent).toContain('layerrownonetensor');
    expect(entries()).toEqual(['false', 'false', 'false', 'false']);
    click(inCard('mlock', 'flag-switch'));
    expect([pressed(inCard('mlock', 'bool-enabled')), pressed(inCard('mlock', 'bool-omitted'))]).toEqual(['false', 'true']);
    click(inCard('split_mode', 'flag-switch'));
    expect(entries()).toEqual(['false', 'true', 'false', 'false']);
  });

  it('offers both forms of a paired switch and writes the chosen one', () => {
    mount({}, {});
    const pressed = () =>
      [...card('jinja').querySelectorAll('button[aria-pressed]')].map((b) => [b.textContent, b.getAttribute('aria-pressed')]);
    const line = () => buildCommandArgs(settings.flags, settings.flagValues, settings.enabledFlags, '');
    expect(pressed()).toEqual([
      ['--jinja', 'false'],
      ['--no-jinja', 'false'],
      ['Omitted', 'true'],
    ]);
    expect(inCard('jinja', 'flag-default').textContent).toBe('Default: --jinja');
    click([...card('jinja').querySelectorAll('[data-testid="paired-form"]')][1]);
    expect(state('jinja')).toEqual({ value: false, on: true });
    expect(line()).toEqual(['--no-jinja']);
    click(inCard('jinja', 'paired-omitted'));
    expect(state('jinja')).toEqual({ value: false, on: false });
    expect(line()).toEqual([]);
    // Switched on again, it keeps the form chosen last.
    click(inCard('jinja', 'flag-switch'));
    expect(pressed()).toEqual([
      ['--jinja', 'false'],
      ['--no-jinja', 'true'],
      ['Omitted', 'false'],
    ]);
    expect(line()).toEqual(['--no-jinja']);
  });

  it('shows a value stored for an earlier kind of the option as its kind of today', () => {
    mount({ cpu_strict: true, cache_ram: true }, { cpu_strict: true, cache_ram: true });
    const chosen = [...card('cpu_strict').querySelectorAll('[data-testid="enum-entry"]')].map((b) => b.getAttribute('aria-pressed'));
    expect(chosen).toEqual(['false', 'true']);
    expect((inCard('cache_ram', 'number-field') as HTMLInputElement).value).toBe('8192');
  });

  it.each([
    // stored value of the switch, value after switching on, after switching off again
    [false, true, true],
    [undefined, true, true],
    [true, true, true],
  ])('the switch of a boolean stored as %j turns it on with the value true', (stored, afterOn, afterOff) => {
    mount(stored === undefined ? {} : { mlock: stored });
    click(inCard('mlock', 'flag-switch'));
    expect(state('mlock')).toEqual({ value: afterOn, on: true });
    expect(inCard('mlock', 'bool-enabled').getAttribute('aria-pressed')).toBe('true');
    expect(buildCommandArgs(settings.flags, settings.flagValues, settings.enabledFlags, '')).toEqual(['--mlock']);
    click(inCard('mlock', 'flag-switch'));
    expect(state('mlock')).toEqual({ value: afterOff, on: false });
  });

  it('shows and writes the preset\'s Flash Attention "on" as the switch of an older build whose help was imported', () => {
    mount({ flash_attn: 'on' }, { flash_attn: true });
    act(() => settings.actions.setFlags((flags) => mergeImportedFlags(flags, parseHelpText(serverHelp))));
    const line = () =>
      buildCommandArgs(settings.flags, settings.flagValues, settings.enabledFlags, '').filter((a) => a.startsWith('--flash') || a === 'on');
    expect(inCard('flash_attn', 'bool-enabled').getAttribute('aria-pressed')).toBe('true');
    expect(line()).toEqual(['--flash-attn']);
    click(inCard('flash_attn', 'bool-omitted'));
    expect(line()).toEqual([]);
    click(inCard('flash_attn', 'flag-switch'));
    expect(state('flash_attn')).toEqual({ value: true, on: true });
    expect(line()).toEqual(['--flash-attn']);
  });

  it('the switch of a value option only switches it', () => {
    mount({ alias: '' });
    click(inCard('alias', 'flag-switch'));
    expect(state('alias')).toEqual({ value: '', on: true });
  });
});

describe('option cards', () => {
  it('masks the secret values, shows empty fields for 0 and false, and browses with the option', () => {
    mount({ api_key: 'sk-1', alias: 0, hf_repo: false });
    expect((inCard('api_key', 'text-field') as HTMLInputElement).type).toBe('password');
    expect((inCard('hf_token', 'text-field') as HTMLInputElement).type).toBe('password');
    expect((inCard('alias', 'text-field') as HTMLInputElement).type).toBe('text');
    expect((inCard('alias', 'text-field') as HTMLInputElement).value).toBe('');
    expect((inCard('hf_repo', 'text-field') as HTMLInputElement).value).toBe('');
    click(inCard('models_dir', 'browse'));
    expect(inCard('models_dir', 'browse').textContent).toBe('Folder');
    expect(onBrowseDirectory.mock.calls).toEqual([['models_dir']]);
    click(inCard('model', 'browse'));
    expect(inCard('model', 'browse').textContent).toBe('Browse');
    expect(onBrowseFile.mock.calls).toEqual([['model', [{ name: 'GGUF Models', extensions: ['gguf'] }]]]);
    expect(onBrowseDirectory).toHaveBeenCalledTimes(1);
  });

  it('copies the flag syntax and shows the check mark for 1500 ms, or a cross when the clipboard refuses', async () => {
    vi.useFakeTimers();
    const writeText = stubClipboard();
    mount();
    await clickAndSettle(inCard('n_gpu_layers', 'flag-chip'));
    expect(writeText).toHaveBeenCalledWith('-ngl --n-gpu-layers');
    expect(inCard('n_gpu_layers', 'chip-copied')).not.toBeNull();
    act(() => vi.advanceTimersByTime(FLAG_COPY_FEEDBACK_MS - 1));
    expect(inCard('n_gpu_layers', 'chip-copied')).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(inCard('n_gpu_layers', 'chip-copied')).toBeNull();
    writeText.mockRejectedValueOnce(new Error('denied'));
    await clickAndSettle(inCard('port', 'flag-chip'));
    expect(writeText).toHaveBeenLastCalledWith('--port');
    expect(inCard('port', 'chip-copied')).toBeNull();
    expect(inCard('port', 'chip-copy-failed')!.getAttribute('aria-label')).toBe('Copy failed');
    act(() => vi.advanceTimersByTime(FLAG_COPY_FEEDBACK_MS));
    expect(inCard('port', 'chip-copy-failed')).toBeNull();
  });

  it('opens the details with the long help and shows the default', () => {
    mount();
    expect(inCard('yarn_ext_factor', 'flag-default').textContent).toBe('Default: -1');
    expect(inCard('model', 'flag-default')).toBeNull();
    click(inCard('ctx_size', 'details-toggle'));
    expect(inCard('ctx_size', 'details-toggle').textContent).toBe('Hide details');
    expect(inCard('ctx_size', 'flag-details').textContent).toBe(settings.flags.find((f) => f.id === 'ctx_size')!.detailedHelp);
    click(inCard('port', 'details-toggle'));
    expect(inCard('port', 'flag-details').textContent).toBe(settings.flags.find((f) => f.id === 'port')!.description);
  });
});

describe('sidebar and grid', () => {
  it('counts, filters, lists the custom row only with custom options, and keeps the selection across remounts', () => {
    useWholeCatalogue();
    mount({}, { temp: true, gone_custom: true, port: false });
    expect(q('active-count').textContent).toBe('Active: 2 flags');
    expect(q('category-all').textContent).toContain('(93)');
    expect(q('category-custom')).toBeNull();
    expect(q('category-sampling').querySelector('[data-testid="category-enabled"]')!.textContent).toBe('1');

    typeInto(q('search-field'), '-ngl');
    expect(q('grid-count').textContent).toBe('Showing 2 configurable command-line parameters');
    click(q('category-model'));
    expect(q('no-match').textContent).toBe('No options matching "-ngl"');
    expect(q('grid-heading').textContent).toBe('model Parameters');
    click(q('clear-filter'));
    expect(q('grid-count').textContent).toBe('Showing 10 configurable command-line parameters');

    typeInto(q('search-field'), 'lora');
    act(() => showEditor(false));
    act(() => showEditor(true));
    expect((q('search-field') as HTMLInputElement).value).toBe('lora');
    expect(q('category-model').getAttribute('aria-current')).toBe('true');

    act(() =>
      settings.actions.setFlags((flags) => [
        { id: 'custom_x', flag: '--x', name: 'X', category: 'custom', type: 'string', description: 'd' },
        ...flags,
      ]),
    );
    expect(q('category-custom').textContent).toContain('1');
  });

  it('asks before Reset All and switches everything off on OK only', () => {
    mount({ port: 9000 }, { port: true, temp: true });
    confirmAnswer = false;
    click(q('reset-all'));
    expect(settings.enabledFlags).toEqual({ port: true, temp: true });
    confirmAnswer = true;
    click(q('reset-all'));
    expect(settings.enabledFlags).toEqual({});
    expect(settings.flagValues.port).toBe(9000);
  });
});

describe('what assistive technology is told', () => {
  it('names every control of the sidebar and the grid', () => {
    mount({}, { alias: true });
    typeInto(q('search-field'), 'a');
    const unnamed = interactiveControls(dom.container)
      .filter((el) => accessibleName(el) === '')
      .map((el) => `${el.closest('[data-flag-id]')?.getAttribute('data-flag-id') ?? 'sidebar'}: ${el.outerHTML.slice(0, 80)}`);
    expect(unnamed).toEqual([]);
  });

  it("names an option's switch and value fields from its label, and the switch tells its state", () => {
    mount();
    const sw = inCard('ctx_size', 'flag-switch');
    expect([sw.getAttribute('role'), accessibleName(sw), sw.getAttribute('aria-checked')]).toEqual([
      'switch',
      'Context Size (Tokens)',
      'false',
    ]);
    click(sw);
    expect(inCard('ctx_size', 'flag-switch').getAttribute('aria-checked')).toBe('true');
    expect(accessibleName(inCard('ctx_size', 'number-field'))).toBe('Context Size (Tokens) value');
    expect(accessibleName(inCard('ctx_size', 'number-slider'))).toBe('Context Size (Tokens) slider');
    expect(accessibleName(inCard('alias', 'text-field'))).toBe('Model Alias value');
    expect(accessibleName(q('search-field'))).toBe('Search options');
  });
});
