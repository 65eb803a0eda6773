import { useCallback, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { PointerEvent, ReactNode, WheelEvent } from 'react';
import type { LogEntry } from './logEntry';
import { estimatedHeight, rowsInView, rowTops, topAt } from './logLayout';
import { LogRow } from './LogRow';

export interface LogListProps {
  /** The rows to show, oldest first. */
  entries: LogEntry[];
  /**
   * The whole log list the rows are chosen from (before the filter). A change of it
   * is new output, which a followed view goes to the end for; a change of the filter
   * alone moves the view nowhere.
   */
  source: readonly LogEntry[];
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
 * The rows' keys. A row keeps its key, and so its element, while it stays drawn. When
 * none of the rows drawn last time is drawn again (a flood of output replaces the whole
 * screenful at every display update), the new rows take the old keys in their order:
 * the elements stay in place and only their contents change, instead of a screenful of
 * elements being taken down and built again. (Handing a key from a row that left to one
 * that came in while others stay would move elements, which costs as much as new ones.)
 */
export class RowKeys {
  private keyOf = new Map<LogEntry, string>();
  private order: string[] = [];
  private made = 0;

  next(drawn: readonly LogEntry[]): string[] {
    const kept = drawn.some((entry) => this.keyOf.has(entry));
    const keyOf = new Map<LogEntry, string>();
    const order = drawn.map((entry, i) => {
      const key = (kept ? this.keyOf.get(entry) : this.order[i]) ?? `r${(this.made += 1)}`;
      keyOf.set(entry, key);
      return key;
    });
    this.keyOf = keyOf;
    this.order = order;
    return order;
  }
}

/**
 * The console's scrolling list. Only the rows in and near the view are in the
 * document: a flood of output redraws a screenful of rows, not the whole buffer.
 * Row heights are learnt from a ResizeObserver as rows are drawn (estimated from
 * their line breaks until then), and the view's position is known from its scroll
 * events, so that scrolling never reads the layout of the rows.
 */
export function LogList({ entries, source, autoScroll, onScrollAway, empty }: LogListProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const [viewHeight, setViewHeight] = useState(UNMEASURED_VIEW_PX);
  const [measuredTimes, setMeasuredTimes] = useState(0);

  const [heights] = useState(() => new WeakMap<LogEntry, number>());
  const [rowOf] = useState(() => new WeakMap<Element, LogEntry>());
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
            // A row as high as it was assumed to be moves nothing: in a flood of one-line
            // rows, drawing them does not lay the list out a second time.
            const assumed = heights.get(entry) ?? estimatedHeight(entry.text);
            heights.set(entry, height);
            if (Math.abs(assumed - height) > 0.25) changed = true;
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
  const total = topAt(tops, entries.length) + 2 * EDGE_PX;
  const [first, end] = rowsInView(tops, scrollTop - EDGE_PX, viewHeight);

  // What the scroll handler compares against, as of the last drawing.
  const follow = useRef(autoScroll);
  follow.current = autoScroll;
  const known = useRef({ top: 0, maxTop: 0 });
  known.current.maxTop = Math.max(0, total - viewHeight);
  // Whether the view sits at the end it was last put at (the user has not moved it up since).
  const atEnd = useRef(true);

  // Only the user's own scrolling stops the following: the wheel turned up, or the
  // scroll bar dragged up. The position alone cannot tell, since the engine also moves
  // it when rows above the view are replaced or the end comes nearer.
  const dragging = useRef(false);
  const scrollAway = useCallback(() => {
    if (!follow.current) return;
    follow.current = false;
    onScrollAway();
  }, [onScrollAway]);

  const onScroll = useCallback(() => {
    const view = scroller.current;
    if (!view) return;
    const top = view.scrollTop;
    const { top: before, maxTop } = known.current;
    known.current.top = top;
    atEnd.current = top >= maxTop - AT_END_PX;
    setScrollTop(top);
    if (dragging.current && top < before - 1 && top < maxTop - AT_END_PX) scrollAway();
  }, [scrollAway]);

  const onWheel = useCallback(
    (event: WheelEvent) => {
      if (event.deltaY < 0) scrollAway();
    },
    [scrollAway],
  );

  const onPointerDown = useCallback((event: PointerEvent) => {
    // On the list itself rather than on a row: the scroll bar.
    if (event.target !== scroller.current) return;
    dragging.current = true;
    const release = () => {
      dragging.current = false;
      window.removeEventListener('pointerup', release);
      window.removeEventListener('pointercancel', release);
    };
    window.addEventListener('pointerup', release);
    window.addEventListener('pointercancel', release);
  }, []);

  // Follow the last row: after new output, and after a change of the measured heights
  // while the view is at the end, the view is put at the end at once; when following is
  // switched on it scrolls there smoothly. (A smooth scroll restarted with every display
  // update of a flood never settles, and can be left short of the end when the engine
  // drops it.) A change of the filter alone leaves the view where the user has it.
  const wasFollowing = useRef(autoScroll);
  const lastSource = useRef(source);
  useLayoutEffect(() => {
    const view = scroller.current;
    const switchedOn = autoScroll && !wasFollowing.current;
    wasFollowing.current = autoScroll;
    const newOutput = source !== lastSource.current;
    lastSource.current = source;
    if (!follow.current || !view) return;
    if (!switchedOn && !newOutput && !atEnd.current) return;
    atEnd.current = true;
    const target = Math.max(0, total - viewHeight);
    if (switchedOn && typeof view.scrollTo === 'function') {
      // From far away, jump to a screen above the end first, so that the way down stays short.
      if (target - known.current.top > 2 * viewHeight) view.scrollTop = target - viewHeight;
      view.scrollTo({ top: target, behavior: 'smooth' });
    } else if (Math.abs(target - known.current.top) >= 1) {
      view.scrollTop = target;
      known.current.top = target;
    }
  }, [source, entries, measuredTimes, autoScroll, total, viewHeight]);

  const [keys] = useState(() => new RowKeys());
  const drawn = entries.slice(first, end);
  const rowKeys = keys.next(drawn);
  const rows: ReactNode[] = drawn.map((entry, i) => <LogRow key={rowKeys[i]} entry={entry} observer={observer} rowOf={rowOf} />);

  return (
    <div
      ref={scroller}
      onScroll={onScroll}
      onWheel={onWheel}
      onPointerDown={onPointerDown}
      className="min-h-0 flex-1 select-text overflow-y-auto px-3 font-mono text-xs"
      // Its size comes from the panel, never from the rows: a display update lays out the
      // list alone, not the page around it. While it follows the last row it puts the view
      // there itself, and the engine's scroll anchoring (which keeps a reader's place when
      // rows above change) must not move it back towards a row that stayed drawn.
      style={{ backgroundColor: 'var(--bg-root)', contain: 'strict', overflowAnchor: autoScroll ? 'none' : undefined }}
      data-testid="console-list"
    >
      {entries.length === 0 ? (
        empty
      ) : (
        <div
          style={{ paddingTop: EDGE_PX + topAt(tops, first), paddingBottom: EDGE_PX + topAt(tops, entries.length) - topAt(tops, end) }}
          data-testid="console-rows"
          data-total={entries.length}
        >
          {rows}
        </div>
      )}
    </div>
  );
}
