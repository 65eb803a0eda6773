import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ANSWER_REDRAW_MS, createRedraw } from './redraw';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('createRedraw', () => {
  it('draws the first request at once and the rest of a burst once, when the interval is over', () => {
    const draw = vi.fn();
    const redraw = createRedraw(draw);
    redraw.request();
    expect(draw).toHaveBeenCalledTimes(1);
    for (let i = 0; i < 100; i += 1) {
      vi.advanceTimersByTime(ANSWER_REDRAW_MS / 100);
      redraw.request();
    }
    expect(draw).toHaveBeenCalledTimes(2);
    vi.advanceTimersByTime(ANSWER_REDRAW_MS);
    expect(draw).toHaveBeenCalledTimes(3);
    vi.advanceTimersByTime(10 * ANSWER_REDRAW_MS);
    expect(draw).toHaveBeenCalledTimes(3);
  });

  it('draws a waiting request on flush, and none after cancel', () => {
    const draw = vi.fn();
    const redraw = createRedraw(draw);
    redraw.request();
    redraw.request();
    redraw.flush();
    expect(draw).toHaveBeenCalledTimes(2);
    redraw.flush();
    expect(draw).toHaveBeenCalledTimes(2);
    redraw.request();
    redraw.cancel();
    vi.advanceTimersByTime(10 * ANSWER_REDRAW_MS);
    expect(draw).toHaveBeenCalledTimes(2);
  });
});
