import { useCallback, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { ReactNode } from 'react';
import type { LogEntry } from './logEntry';
import { rowsInView, rowTops } from './logLayout';
import { LogRow } from './LogRow';

export interface LogListProps {
  /** The rows to show, oldest first. */
  entries: LogEntry[];
  /** Whether the view follows the last row. */
  autoScroll: boolean;
  /** The user scrolled up, away from the last row, while it was followed. */
  onScrollAway(): void;
  /** Shown in place of the rows when there are none. */
  empty: ReactNode;
}

/** Space above the first row and below the last, in pixels. */
const EDGE_PX = 8;
/** How far from the end the view may be and still count as at the end. */
const AT_END_PX = 4;
/** The view's height until it has been measured (and where it cannot be). */
const UNMEASURED_VIEW_PX = 600;

/**
 * The console's scrolling list. Only the rows in and near the view are in the
 * document: a flood of output redraws a screenful of rows, not the whole buffer.
 * Row heights are learnt from a ResizeObserver as rows are drawn (estimated from
 * their line breaks until then), and the view's position is known from its scroll
 * events, so that scrolling never reads the layout of the rows.
 */
export function LogList({ entries, autoScroll, onScrollAway, empty }: LogListProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const [viewHeight, setViewHeight] = useState(UNMEASURED_VIEW_PX);
  const [measuredTimes, setMeasuredTimes] = useState(0);

  const heights = useRef(new WeakMap<LogEntry, number>()).current;
  const rowOf = useRef(new WeakMap<Element, LogEntry>()).current;
  const [observer] = useState(() =>
    typeof ResizeObserver === 'function'
      ? new ResizeObserver((records) => {
          let changed = false;
          for (const record of records) {
            if (record.target === scroller.current) {
              setViewHeight(record.contentRect.height);
              continue;
            }
            const entry = rowOf.get(record.target);
            if (!entry) continue;
            const height = record.borderBoxSize?.[0]?.blockSize ?? record.target.getBoundingClientRect().height;
            if (Math.abs((heights.get(entry) ?? -1) - height) > 0.25) {
              heights.set(entry, height);
              changed = true;
            }
          }
          if (changed) setMeasuredTimes((n) => n + 1);
        })
      : null,
  );

  useLayoutEffect(() => {
    const view = scroller.current;
    if (!view) return;
    if (view.clientHeight > 0) setViewHeight(view.clientHeight);
    observer?.observe(view);
    return () => observer?.disconnect();
  }, [observer]);

  const tops = useMemo(
    () => rowTops(entries, heights),
    // Measured heights live outside React; `measuredTimes` says when they changed.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [entries, measuredTimes],
  );
  const total = tops[entries.length] + 2 * EDGE_PX;
  const [first, end] = rowsInView(tops, scrollTop - EDGE_PX, viewHeight);

  // What the scroll handler compares against, as of the last drawing.
  const follow = useRef(autoScroll);
  follow.current = autoScroll;
  const known = useRef({ top: 0, maxTop: 0 });
  known.current.maxTop = Math.max(0, total - viewHeight);

  const onScroll = useCallback(() => {
    const view = scroller.current;
    if (!view) return;
    const top = view.scrollTop;
    const { top: before, maxTop } = known.current;
    known.current.top = top;
    setScrollTop(top);
    // Moving up while following, and not because the end itself moved up: the user's doing.
    if (follow.current && top < before - 1 && top < maxTop - AT_END_PX) {
      follow.current = false;
      onScrollAway();
    }
  }, [onScrollAway]);

  // Follow the last row: after every change of the rows or of their measured heights,
  // and when following is switched on.
  useLayoutEffect(() => {
    const view = scroller.current;
    if (!follow.current || !view || typeof view.scrollTo !== 'function') return;
    const target = Math.max(0, total - viewHeight);
    const from = known.current.top;
    if (Math.abs(target - from) < 1) return;
    // From far away, jump to a screen above the end first, so that the way down stays short.
    if (target - from > 2 * viewHeight) view.scrollTop = target - viewHeight;
    view.scrollTo({ top: target, behavior: 'smooth' });
  }, [entries, measuredTimes, autoScroll, total, viewHeight]);

  const rows: ReactNode[] = [];
  for (let i = first; i < end; i += 1) {
    const entry = entries[i];
    rows.push(<LogRow key={entry.id} entry={entry} observer={observer} rowOf={rowOf} />);
  }

  return (
    <div
      ref={scroller}
      onScroll={onScroll}
      className="min-h-0 flex-1 select-text overflow-y-auto px-3 font-mono text-xs"
      style={{ backgroundColor: 'var(--bg-root)' }}
      data-testid="console-list"
    >
      {entries.length === 0 ? (
        empty
      ) : (
        <div
          style={{ paddingTop: EDGE_PX + tops[first], paddingBottom: EDGE_PX + tops[entries.length] - tops[end] }}
          data-testid="console-rows"
          data-total={entries.length}
        >
          {rows}
        </div>
      )}
    </div>
  );
}
