import type { ExportKind } from '../../export';
import type { DialogId, WorkspaceTab } from './types';

/** What the page's actions run against: the current state and the page's own operations. */
export interface ActionContext {
  activeTab: WorkspaceTab;
  showCommandBar: boolean;
  isRunning: boolean;
  /** The number of models in the last scan result (0 before the first). */
  modelCount: number;
  openDialog(id: DialogId): void;
  selectTab(tab: WorkspaceTab): void;
  exportScript(kind: ExportKind): void;
  openModel(): void;
  selectBinary(): void;
  toggleCommandBar(): void;
  resetAllFlags(): void;
  openRepository(): void;
  /** The page's window-close request. */
  exit(): void;
  startServer(): void;
  stopServer(): void;
}

/**
 * A key chord. `ctrl: true` asks for Ctrl, and without it Ctrl makes no
 * difference; `shift` true or false asks for Shift held or not, and without it
 * Shift makes no difference. Letters are compared lower-cased, so Caps Lock
 * changes nothing. Alt and the Windows key are never looked at. A chord marked
 * `byWindow` belongs to the window system: it is shown as a hint and never
 * handled by the page.
 */
export interface KeyChord {
  /** As shown in the hint: "S", "F1", "`". */
  key: string;
  ctrl?: true;
  shift?: boolean;
  alt?: true;
  byWindow?: true;
}

type Text = string | ((ctx: ActionContext) => string);

export interface ActionRecord {
  id: string;
  /** The menu item's text. */
  label: Text;
  /** The text on a button that runs it (the header's); the label when absent. */
  caption?: Text;
  /** A count or figure shown after the caption, kept when the caption gives way on narrow windows. */
  badge?: Text;
  /** The button's tooltip. */
  tooltip?: string;
  keys?: KeyChord;
  /** Whether it can run now; always when absent. */
  enabled?: (ctx: ActionContext) => boolean;
  /** Whether it is the current choice of a group (the shown tab). */
  current?: (ctx: ActionContext) => boolean;
  run: (ctx: ActionContext) => void;
}

const dialog = (id: string, d: DialogId, label: string, more: Partial<ActionRecord> = {}): ActionRecord => ({
  id,
  label,
  ...more,
  run: (ctx) => ctx.openDialog(d),
});

/** The work tab each tab action shows. */
const TAB_OF_ACTION = new Map<string, WorkspaceTab>();

const tab = (id: string, t: WorkspaceTab, label: string, key: string): ActionRecord => {
  TAB_OF_ACTION.set(id, t);
  return {
    id,
    label,
    keys: { key },
    current: (ctx) => ctx.activeTab === t,
    run: (ctx) => ctx.selectTab(t),
  };
};

/** The work tab an action shows, when it is one of the tab actions. */
export function tabShownBy(id: ActionId): WorkspaceTab | undefined {
  return TAB_OF_ACTION.get(id);
}

/** Every action of the page, once. The menu bar, the header and the keyboard all read this table. */
export const ACTIONS = [
  { id: 'openModel', label: 'Open GGUF Model...', keys: { key: 'O', ctrl: true }, run: (ctx) => ctx.openModel() },
  {
    id: 'selectBinary',
    label: 'Select Llama Binary...',
    caption: 'Browse',
    keys: { key: 'B', ctrl: true },
    run: (ctx) => ctx.selectBinary(),
  },
  { id: 'exportSh', label: 'Export Bash .SH...', run: (ctx) => ctx.exportScript('sh') },
  { id: 'exportBat', label: 'Export Windows .BAT...', run: (ctx) => ctx.exportScript('bat') },
  { id: 'exportPs1', label: 'Export PowerShell .PS1...', run: (ctx) => ctx.exportScript('ps1') },
  {
    id: 'saveProfile',
    label: 'Save Profile (.json)...',
    keys: { key: 'S', ctrl: true, shift: false },
    run: (ctx) => ctx.exportScript('json'),
  },
  { id: 'exit', label: 'Exit', keys: { key: 'F4', alt: true, byWindow: true }, run: (ctx) => ctx.exit() },
  tab('tabFlags', 'flags', 'Options Matrix', 'F1'),
  tab('tabTerminal', 'terminal', 'Logs Terminal', 'F2'),
  tab('tabPlayground', 'playground', 'Chat Playground', 'F3'),
  dialog('openThemes', 'themes', 'Color Themes...', { caption: 'Theme', tooltip: 'Change UI Theme', keys: { key: 'T', ctrl: true } }),
  {
    id: 'toggleCommandBar',
    label: (ctx) => (ctx.showCommandBar ? 'Hide Command Box' : 'Show Command Box'),
    keys: { key: '`', ctrl: true },
    run: (ctx) => ctx.toggleCommandBar(),
  },
  dialog('openVault', 'vault', 'Scan Local Model Vault...', {
    caption: 'Vault',
    badge: (ctx) => `(${ctx.modelCount})`,
    tooltip: 'Open Asset Vault to browse all detected models',
    keys: { key: 'S', ctrl: true, shift: true },
  }),
  dialog('openHelpIngest', 'helpIngest', 'Ingest from --help...', { keys: { key: 'H', ctrl: true } }),
  dialog('openCustomFlag', 'customFlag', 'Add Custom Parameter...'),
  { id: 'resetAllFlags', label: 'Reset All Flags to Default', run: (ctx) => ctx.resetAllFlags() },
  { id: 'openRepository', label: 'llama.cpp GitHub', run: (ctx) => ctx.openRepository() },
  dialog('openAbout', 'about', 'About Orvane...'),
  dialog('openDownloads', 'downloads', 'Get Models', {
    tooltip: 'Download verified top GGUF models from Hugging Face',
    keys: { key: 'D', ctrl: true, shift: true },
  }),
  dialog('openConnect', 'connect', 'Connect App', {
    tooltip: 'Copy endpoint and integration config for external apps (VS Code, LibreChat, Python)',
    keys: { key: 'K', ctrl: true },
  }),
  { id: 'startServer', label: 'START SERVER', enabled: (ctx) => !ctx.isRunning, run: (ctx) => ctx.startServer() },
  { id: 'stopServer', label: 'STOP SERVER', enabled: (ctx) => ctx.isRunning, run: (ctx) => ctx.stopServer() },
] as const satisfies readonly ActionRecord[];

export type ActionId = (typeof ACTIONS)[number]['id'];

/** The server button shows the first of these that can run now. */
export const SERVER_BUTTON_ACTIONS = ['stopServer', 'startServer'] as const satisfies readonly ActionId[];

const BY_ID = new Map<string, ActionRecord>(ACTIONS.map((a) => [a.id, a]));

function record(id: ActionId): ActionRecord {
  const found = BY_ID.get(id);
  if (!found) throw new Error(`No action ${id}`);
  return found;
}

/** The hint text of a chord: "Ctrl+Shift+S", "F1", "Alt+F4". */
export function chordText(chord: KeyChord): string {
  return [chord.ctrl && 'Ctrl', chord.alt && 'Alt', chord.shift && 'Shift', chord.key].filter(Boolean).join('+');
}

/** The parts of a key press the shortcuts look at. Alt and the Windows key are not among them. */
export interface ShortcutKey {
  key: string;
  ctrlKey: boolean;
  shiftKey: boolean;
}

function chordMatches(chord: KeyChord, key: string, ctrl: boolean, shift: boolean): boolean {
  if (chord.byWindow) return false;
  if (chord.key.toLowerCase() !== key) return false;
  if (chord.ctrl && !ctrl) return false;
  return chord.shift === undefined || chord.shift === shift;
}

/** The action of a key press, or null when it matches no shortcut (it then keeps its default). */
export function matchShortcut(event: ShortcutKey): ActionId | null {
  const key = typeof event.key === 'string' ? event.key.toLowerCase() : '';
  const found = ACTIONS.find((a: ActionRecord) => a.keys && chordMatches(a.keys, key, event.ctrlKey, event.shiftKey));
  return found ? found.id : null;
}

/** The actions as the page's parts use them, bound to one state of the page. */
export interface ActionTable {
  label(id: ActionId): string;
  /** The text on a button that runs it. */
  caption(id: ActionId): string;
  /** The figure after the caption, when there is one. */
  badge(id: ActionId): string | undefined;
  tooltip(id: ActionId): string | undefined;
  hint(id: ActionId): string | undefined;
  isEnabled(id: ActionId): boolean;
  isCurrent(id: ActionId): boolean;
  /** The first of `ids` that can run now, if any. */
  firstEnabled(ids: readonly ActionId[]): ActionId | undefined;
  /** Runs the action when it is enabled; a disabled one does nothing. */
  run(id: ActionId): void;
}

export function bindActions(ctx: ActionContext): ActionTable {
  const isEnabled = (id: ActionId) => record(id).enabled?.(ctx) ?? true;
  const text = (t: Text) => (typeof t === 'function' ? t(ctx) : t);
  return {
    label: (id) => text(record(id).label),
    caption: (id) => {
      const { caption, label } = record(id);
      return text(caption ?? label);
    },
    badge: (id) => {
      const { badge } = record(id);
      return badge === undefined ? undefined : text(badge);
    },
    tooltip: (id) => record(id).tooltip,
    hint: (id) => {
      const { keys } = record(id);
      return keys ? chordText(keys) : undefined;
    },
    isEnabled,
    isCurrent: (id) => record(id).current?.(ctx) ?? false,
    firstEnabled: (ids) => ids.find(isEnabled),
    run: (id) => {
      if (isEnabled(id)) record(id).run(ctx);
    },
  };
}
