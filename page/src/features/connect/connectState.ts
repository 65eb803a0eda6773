import type { CopyMark } from '../../lib/copyWithMark';
import { createPageStore } from '../../lib/pageStore';
import type { ConnectTab } from './snippetTexts';

/** The copy controls of the connect dialog. */
export type ConnectCopyMark = 'url' | 'vscode' | 'python' | 'curl';

/** The selected tab and copy mark, kept while the page lives. */
export const connectTabStore = createPageStore<ConnectTab>('url');
export const connectCopyStore = createPageStore<CopyMark<ConnectCopyMark> | null>(null);
