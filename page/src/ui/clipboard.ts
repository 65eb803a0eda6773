/**
 * Hands a text to the system clipboard. Resolves true when the clipboard took
 * it, false when it refused or there is none; never rejects, so a copy control
 * can show which of the two happened.
 */
export async function writeClipboard(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}

/** What a copy control shows: its label, its copied mark, or the failure hint. */
export type CopyState = 'idle' | 'copied' | 'failed';

/** The hint a copy control shows in place of its copied mark when the clipboard refused. */
export const MSG_COPY_FAILED = 'Copy failed';
