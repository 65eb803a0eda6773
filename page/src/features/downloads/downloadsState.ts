import type { CopyMark } from '../vault/copyWithMark';
import { createPageStore } from '../vault/pageStore';

/** The search text and copy mark (a row's filename) of the downloads dialog, kept while the page lives. */
export const downloadsSearchStore = createPageStore('');
export const downloadsCopyStore = createPageStore<CopyMark<string> | null>(null);
