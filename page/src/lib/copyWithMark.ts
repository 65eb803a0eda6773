import { COPY_FEEDBACK_MS } from '../model/constants';
import { writeClipboard } from '../ui/clipboard';
import type { CopyState } from '../ui/clipboard';
import type { PageStore } from './pageStore';

/** The copy control last used, and whether the clipboard refused its text. */
export interface CopyMark<M> {
  target: M;
  failed: boolean;
}

/**
 * Copies a text and, once the clipboard has answered, shows on the store for
 * COPY_FEEDBACK_MS which control copied and whether it worked. Each copy
 * schedules its own clearing, which ends whatever mark shows then, also one
 * set by a later copy.
 */
export function copyWithMark<M>(store: PageStore<CopyMark<M> | null>, target: M, text: string): Promise<void> {
  return writeClipboard(text).then((accepted) => {
    store.set({ target, failed: !accepted });
    setTimeout(() => store.set(null), COPY_FEEDBACK_MS);
  });
}

/** What the control `target` shows under the current mark. */
export function copyStateOf<M>(mark: CopyMark<M> | null, target: M): CopyState {
  if (mark === null || mark.target !== target) return 'idle';
  return mark.failed ? 'failed' : 'copied';
}
