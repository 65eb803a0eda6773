import { describe, expect, it } from 'vitest';
import { BatchPacer, FRAME_WAIT_MS } from './batchPacer';
import type { FrameClock } from './batchPacer';

/** A display whose frames and timers run only when the test says so. */
class FakeClock implements FrameClock {
  shown = true;
  now = 0;
  private frames: (() => void)[] = [];
  private timers: { at: number; callback: () => void; live: boolean }[] = [];

  drawing(): boolean {
    return this.shown;
  }
  requestFrame(callback: () => void): void {
    this.frames.push(callback);
  }
  after(ms: number, callback: () => void): () => void {
    const timer = { at: this.now + ms, callback, live: true };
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
  advance(ms: number): void {
    this.now += ms;
    for (;;) {
      const timer = this.timers.find((t) => t.live && t.at <= this.now);
      if (!timer) return;
      timer.live = false;
      timer.callback();
    }
  }
}

function pacer(clock: FakeClock | null) {
  const handled: unknown[] = [];
  return { handled, pacer: new BatchPacer((batch) => handled.push(batch), clock) };
}

describe('pacing of event batches', () => {
  it('handles one batch per frame while the page is drawn, in the order they came', () => {
    const clock = new FakeClock();
    const { handled, pacer: p } = pacer(clock);
    p.receive('a');
    p.receive('b');
    p.receive('c');
    expect(handled).toEqual(['a']);
    clock.frame();
    expect(handled).toEqual(['a', 'b']);
    clock.frame();
    expect(handled).toEqual(['a', 'b', 'c']);
    // A batch after a frame with none waiting is handled at once.
    clock.frame();
    p.receive('d');
    expect(handled).toEqual(['a', 'b', 'c', 'd']);
  });

  it.each([
    ['no display at all', null],
    ['a page that is not drawn', Object.assign(new FakeClock(), { shown: false })],
  ])('handles every batch at once with %s', (_label, clock) => {
    const { handled, pacer: p } = pacer(clock);
    for (const batch of ['a', 'b', 'c']) p.receive(batch);
    expect(handled).toEqual(['a', 'b', 'c']);
  });

  it('does not wait for frames that do not come, and paces again once they do', () => {
    const clock = new FakeClock();
    const { handled, pacer: p } = pacer(clock);
    p.receive('a');
    p.receive('b');
    clock.advance(FRAME_WAIT_MS - 1);
    expect(handled).toEqual(['a']);
    clock.advance(1);
    expect(handled).toEqual(['a', 'b']);
    // No frame came: the next batches go in at once.
    p.receive('c');
    p.receive('d');
    expect(handled).toEqual(['a', 'b', 'c', 'd']);
    // A frame comes: one batch per frame again, nothing handled twice.
    clock.frame();
    p.receive('e');
    p.receive('f');
    expect(handled).toEqual(['a', 'b', 'c', 'd', 'e']);
    clock.frame();
    expect(handled).toEqual(['a', 'b', 'c', 'd', 'e', 'f']);
  });

  it('hands over everything waiting when drained, and goes on pacing after', () => {
    const clock = new FakeClock();
    const { handled, pacer: p } = pacer(clock);
    for (const batch of ['a', 'b', 'c']) p.receive(batch);
    p.drain();
    expect(handled).toEqual(['a', 'b', 'c']);
    p.receive('d');
    expect(handled).toEqual(['a', 'b', 'c']);
    clock.frame();
    expect(handled).toEqual(['a', 'b', 'c', 'd']);
  });
});
