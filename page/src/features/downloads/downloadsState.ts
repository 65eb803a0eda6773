import type { CopyMark } from '../../lib/copyWithMark';
import { createPageStore } from '../../lib/pageStore';

/** The search text and copy mark (a row's filename) of the downloads dialog, kept while the page lives. */
export const downloadsSearchStore = createPageStore('');
export const downloadsCopyStore = createPageStore<CopyMark<string> | null>(null);
