/** How a console row is coloured. */
export type RowTone = 'error' | 'warning' | 'ready' | 'plain';

const READY_MARKS = ['HTTP server listening', 'model loaded', 'main: ready'];

/** The row's tone from its text; the first rule that matches wins. */
export function rowTone(text: string): RowTone {
  const lower = text.toLowerCase();
  if (lower.includes('error:') || lower.includes('fatal:')) return 'error';
  if (lower.includes('warning:') || lower.includes('warn:')) return 'warning';
  if (READY_MARKS.some((mark) => text.includes(mark))) return 'ready';
  return 'plain';
}
