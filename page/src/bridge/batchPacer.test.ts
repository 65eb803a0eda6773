import { describe, expect, it } from 'vitest';
import { BatchPacer, FRAME_WAIT_MS, WORK_BUDGET_MS } from './batchPacer';
import type { FrameClock } from './batchPacer';

/** A display whose frames, timers and time move only when the test says so. */
class FakeClock implements FrameClock {
  shown = true;
  private time = 0;
  private frames: (() => void)[] = [];
  private timers: { at: number; callback: () => void; live: boolean }[] = [];

  drawing(): boolean {
    return this.shown;
  }
  now(): number {
    return this.time;
  }
  requestFrame(callback: () => void): void {
    this.frames.push(callback);
  }
  after(ms: number, callback: () => void): () => void {
    const timer = { at: this.time + ms, callback, live: true };
    this.timers.push(timer);
    return () => {
      timer.live = false;
    };
  }
  /** Draws a frame: its callbacks, then the timers due at once (those set for after it). */
  frame(): void {
    const due = this.frames.splice(0);
    for (const callback of due) callback();
    this.advance(0);
  }
  /** Moves the time on, running the timers that come due. */
  advance(ms: number): void {
    this.time += ms;
    for (;;) {
      const timer = this.timers.find((t) => t.live && t.at <= this.time);
      if (!timer) return;
      timer.live = false;
      timer.callback();
    }
  }
  /** Moves the time on without running timers: time spent at work. */
  spend(ms: number): void {
    this.time += ms;
  }
}

/**
 * A pacer whose batches are texts of space-separated events, each costing `cost` ms:
 * `log` gets each event as it is handled, and "|" each time a batch is reported handled.
 */
function pacer(clock: FakeClock | null, cost = 0) {
  const log: string[] = [];
  const p = new BatchPacer(
    (batch) => {
      const events = String(batch).split(' ');
      let at = 0;
      return (more) => {
        while (at < events.length) {
          log.push(events[at]!);
          at += 1;
          clock?.spend(cost);
          if (at < events.length && !more()) return false;
        }
        return true;
      };
    },
    () => log.push('|'),
    clock,
  );
  return { log, pacer: p };
}

describe('pacing of event batches', () => {
  it('begins one batch per frame while the page is drawn, in the order they came', () => {
    const clock = new FakeClock();
    const { log, pacer: p } = pacer(clock);
    p.receive('a');
    p.receive('b');
    p.receive('c');
    expect(log).toEqual(['a', '|']);
    clock.frame();
    expect(log).toEqual(['a', '|', 'b', '|']);
    clock.frame();
    expect(log).toEqual(['a', '|', 'b', '|', 'c', '|']);
    // A batch after a frame with none waiting is handled at once.
    clock.frame();
    p.receive('d');
    expect(log.at(-2)).toBe('d');
  });

  it('goes on with a batch after the next frame once it has taken its share of the time, reporting it handled at its end', () => {
    const clock = new FakeClock();
    const { log, pacer: p } = pacer(clock, 1);
    const events = Array.from({ length: 3 * WORK_BUDGET_MS }, (_, i) => `e${i}`);
    p.receive(events.join(' '));
    p.receive('next');
    expect(log).toEqual(events.slice(0, WORK_BUDGET_MS));
    clock.frame();
    expect(log).toEqual(events.slice(0, 2 * WORK_BUDGET_MS));
    clock.frame();
    expect(log).toEqual([...events, '|']);
    clock.frame();
    expect(log).toEqual([...events, '|', 'next', '|']);
  });

  it.each([
    ['no display at all', null],
    ['a page that is not drawn', Object.assign(new FakeClock(), { shown: false })],
  ])('handles every batch at once, whole, with %s', (_label, clock) => {
    const { log, pacer: p } = pacer(clock, 5);
    for (const batch of ['a b c d', 'e', 'f']) p.receive(batch);
    expect(log).toEqual(['a', 'b', 'c', 'd', '|', 'e', '|', 'f', '|']);
  });

  it('does not wait for frames that do not come, and paces again once they do', () => {
    const clock = new FakeClock();
    const { log, pacer: p } = pacer(clock);
    p.receive('a');
    p.receive('b');
    clock.advance(FRAME_WAIT_MS - 1);
    expect(log).toEqual(['a', '|']);
    clock.advance(1);
    expect(log).toEqual(['a', '|', 'b', '|']);
    // No frame came: the next batches go in at once.
    p.receive('c');
    p.receive('d');
    expect(log).toEqual(['a', '|', 'b', '|', 'c', '|', 'd', '|']);
    // A frame comes: one batch per frame again, nothing handled twice.
    clock.frame();
    p.receive('e');
    p.receive('f');
    expect(log.slice(8)).toEqual(['e', '|']);
    clock.frame();
    expect(log.slice(8)).toEqual(['e', '|', 'f', '|']);
  });

  it('calls back after the batches taken in before, in its turn', () => {
    const clock = new FakeClock();
    const { log, pacer: p } = pacer(clock, 1);
    p.afterBatches(() => log.push('answer 1'));
    expect(log).toEqual(['answer 1']);
    const events = Array.from({ length: 2 * WORK_BUDGET_MS }, (_, i) => `e${i}`);
    p.receive(events.join(' '));
    p.afterBatches(() => log.push('answer 2'));
    p.receive('b');
    expect(log).toEqual(['answer 1', ...events.slice(0, WORK_BUDGET_MS)]);
    clock.frame();
    expect(log).toEqual(['answer 1', ...events, '|']);
    // Its own turn comes after the next frame, and the batch after it follows.
    clock.frame();
    expect(log).toEqual(['answer 1', ...events, '|', 'answer 2', 'b', '|']);
  });
});
