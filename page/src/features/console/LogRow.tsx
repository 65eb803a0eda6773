import { memo } from 'react';
import './console.css';
import type { LogEntry } from './logEntry';
import { rowTone } from './rowTone';

/**
 * One console line: its time (drawn by the style sheet, so it is never
 * selected or copied) and its text, spaces and line breaks kept, long words
 * broken.
 */
export const LogRow = memo(function LogRow({ entry }: { entry: LogEntry }) {
  const tone = rowTone(entry.text);
  return (
    <div className={`log-row log-tone-${tone}`} data-time={entry.timestamp} data-tone={tone} data-testid="log-row">
      {entry.text}
    </div>
  );
});
