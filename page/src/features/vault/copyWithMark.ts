import { COPY_FEEDBACK_MS } from '../../model/constants';
import { writeClipboard } from '../../ui/clipboard';
import type { PageStore } from './pageStore';

/**
 * Copies a text and shows `mark` on the store for COPY_FEEDBACK_MS. Each copy
 * schedules its own clearing, which ends whatever mark shows then, also one
 * set by a later copy; the mark shows whether or not the clipboard accepted.
 */
export function copyWithMark<M>(store: PageStore<M | null>, mark: M, text: string): void {
  writeClipboard(text);
  store.set(mark);
  setTimeout(() => store.set(null), COPY_FEEDBACK_MS);
}
