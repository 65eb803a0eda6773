import { memo, useLayoutEffect, useRef } from 'react';
import './console.css';
import type { LogEntry } from './logEntry';
import { rowTone } from './rowTone';

export interface LogRowProps {
  entry: LogEntry;
  /** Learns the row's drawn height, when the list measures its rows. */
  observer?: ResizeObserver | null;
  /** Where the list finds a measured element's entry. */
  rowOf?: WeakMap<Element, LogEntry>;
}

/**
 * One console line: its time (drawn by the style sheet, so it is never
 * selected or copied) and its text, spaces and line breaks kept, long words
 * broken.
 */
export const LogRow = memo(function LogRow({ entry, observer, rowOf }: LogRowProps) {
  const tone = rowTone(entry.text);
  const element = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const row = element.current;
    if (!row || !observer || !rowOf) return;
    rowOf.set(row, entry);
    observer.observe(row);
    return () => observer.unobserve(row);
  }, [entry, observer, rowOf]);
  return (
    <div ref={element} className={`log-row log-tone-${tone}`} data-time={entry.timestamp} data-tone={tone} data-testid="log-row">
      {entry.text}
    </div>
  );
});
