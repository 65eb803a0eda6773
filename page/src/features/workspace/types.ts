/** The three work tabs. */
export type WorkspaceTab = 'flags' | 'terminal' | 'playground';

/** The five menus of the menu bar. */
export type MenuId = 'file' | 'view' | 'tools' | 'presets' | 'help';

/** The seven dialogs, in the order they are stacked (a later one lies above an earlier one). */
export const DIALOG_IDS = ['helpIngest', 'customFlag', 'vault', 'about', 'themes', 'connect', 'downloads'] as const;
export type DialogId = (typeof DIALOG_IDS)[number];
export type DialogSwitches = Readonly<Record<DialogId, boolean>>;

export const ALL_DIALOGS_CLOSED: DialogSwitches = Object.freeze({
  helpIngest: false,
  customFlag: false,
  vault: false,
  about: false,
  themes: false,
  connect: false,
  downloads: false,
});

/** The llama.cpp project's repository page, opened from the Help menu. */
export const LLAMA_CPP_REPOSITORY_URL = 'https://github.com/ggml-org/llama.cpp';
