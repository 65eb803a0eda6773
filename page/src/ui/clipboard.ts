/** Hands a text to the system clipboard; a refusal or a missing clipboard is ignored. */
export function writeClipboard(text: string): void {
  try {
    void navigator.clipboard.writeText(text).catch(() => undefined);
  } catch {
    // No clipboard in this context: the copy is dropped, as a refused write would be.
  }
}
