// The console in the real window during a flood of output started from START SERVER:
// the view follows the last line while auto-scroll is on and stops following when the
// user scrolls up; only the rows near the view are in the document; and the running
// state's live marks come to rest instead of animating for as long as the server runs.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { launch, freshHome, waitFor, screenshot, storeFloodingStandin, descendants } from './harness.mjs';

const sel = (id) => `[data-testid="${id}"]`;
const FLOOD = 20000;

/** Where the console stands: its drawn rows, how many the list holds, and the view's position. */
function consoleView(s) {
  const list = document.querySelector(s.list);
  if (!list) return null;
  const box = list.getBoundingClientRect();
  const rows = [...list.querySelectorAll(s.row)];
  const last = rows[rows.length - 1];
  const lastBox = last?.getBoundingClientRect();
  return {
    drawn: rows.length,
    total: Number(list.querySelector(s.rows)?.getAttribute('data-total') ?? 0),
    lastText: last?.textContent ?? null,
    lastInView: !!lastBox && lastBox.top >= box.top - 1 && lastBox.bottom <= box.bottom + 1,
    texts: rows.map((r) => r.textContent),
    atEnd: list.scrollHeight - list.clientHeight - list.scrollTop <= 2,
    scrollTop: list.scrollTop,
    autoScroll: document.querySelector(s.toggle)?.getAttribute('title'),
  };
}
/** CPU ticks of the threads of `pid` whose names match `name`, and of all of them. */
function threadTicks(pid, name) {
  let matching = 0;
  let all = 0;
  for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
      const comm = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const ticks = Number(fields[11]) + Number(fields[12]);
      all += ticks;
      if (name.test(comm)) matching += ticks;
    } catch { /* ended */ }
  }
  return { matching, all };
}

/** The CPU ticks of the program's tree: its OpenGL rasteriser threads, and everything. */
function drawingTicks(app) {
  const rasteriser = /^llvmpipe|^softpipe/;
  let opengl = 0;
  let all = 0;
  for (const pid of [app.pid, ...descendants(app.pid)]) {
    const t = threadTicks(pid, rasteriser);
    opengl += t.matching;
    all += t.all;
  }
  return { opengl, all };
}

const viewSelectors = { list: sel('console-list'), row: sel('log-row'), rows: sel('console-rows'), toggle: sel('console-autoscroll') };

describe('the console during a flood', () => {
  let app;

  before(async () => {
    const home = freshHome('console');
    // A first run: the stand-in as executable, and an option of its own that floods.
    await storeFloodingStandin(home, FLOOD);
    app = await launch({ home, name: 'console' });
    await app.page.waitForFunction((s) => document.querySelector(s) !== null, sel('btn-server'), { timeout: 30000 });
  });
  after(async () => { await app?.kill(); });

  test('follows the last line while auto-scroll is on; scrolling up stops it', async () => {
    const before = drawingTicks(app);
    await app.page.click(sel('btn-server'), { force: true });
    // The server's start-up lines on its other stream may arrive during the flood or after
    // it: the flood's end is drawn, and the list has settled with its last row in view.
    let seen = null;
    let settled = null;
    const view = await waitFor('the last line in view', async () => {
      const v = await app.page.evaluate(consoleView, viewSelectors);
      seen = v;
      const still = settled && settled.lastText === v.lastText && settled.total === v.total && settled.scrollTop === v.scrollTop;
      settled = v;
      return v && v.texts.includes('FLOOD-END\n') && v.lastInView && v.atEnd && still ? v : null;
    }, { timeout: 120000, interval: 1000 }).catch((err) => {
      err.message += `\nthe console at the end: ${JSON.stringify({ ...seen, texts: seen?.texts.slice(-5) })}`;
      throw err;
    });
    assert.equal(view.autoScroll, 'Auto-scroll is ON');
    assert.ok(view.total >= 2000, `the list holds the buffer (${view.total})`);
    assert.ok(view.drawn < 150, `only the rows near the view are drawn (${view.drawn} of ${view.total})`);
    assert.ok(view.texts.includes('FLOOD-END\n'), 'the flood\'s end is among the last rows');
    await screenshot('console-following');

    // The window draws on the processor: Mesa's software OpenGL, which this display
    // offers, did next to none of the work of drawing the flood (through it, its threads
    // took several times what the page's own did).
    const after = drawingTicks(app);
    const opengl = after.opengl - before.opengl;
    const all = after.all - before.all;
    assert.ok(all > 0, 'the flood cost the program something');
    assert.ok(opengl * 20 < all, `the OpenGL rasteriser took ${opengl} of ${all} ticks`);

    // The user scrolls up with the wheel: the view stays where it was taken.
    const box = await (await app.page.$(sel('console-list'))).boundingBox();
    await app.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await app.page.mouse.wheel(0, -1500);
    const away = await waitFor('auto-scroll switched off by the scroll', async () => {
      const v = await app.page.evaluate(consoleView, viewSelectors);
      return v.autoScroll === 'Auto-scroll is OFF' && !v.atEnd ? v : null;
    }, { timeout: 20000 });

    // A new line does not pull the view back down.
    await app.page.click(sel('console-stop'), { force: true });
    await waitFor('the stopped line in the list', async () =>
      (await app.page.evaluate(consoleView, viewSelectors)).total > view.total, { timeout: 20000 });
    await new Promise((r) => setTimeout(r, 1000));
    const still = await app.page.evaluate(consoleView, viewSelectors);
    assert.ok(!still.atEnd, 'the view stays away from the end');
    assert.ok(Math.abs(still.scrollTop - away.scrollTop) < 2, `the view did not move (${away.scrollTop} -> ${still.scrollTop})`);

    // Switching auto-scroll on again goes to the end.
    await app.page.click(sel('console-autoscroll'), { force: true });
    const back = await waitFor('the stopped line in view', async () => {
      const v = await app.page.evaluate(consoleView, viewSelectors);
      return v.lastText?.startsWith('[SYSTEM] Process stopped') && v.lastInView && v.atEnd ? v : null;
    }, { timeout: 20000 });
    assert.equal(back.autoScroll, 'Auto-scroll is ON');
  });

  test('the live marks of a running server come to rest, and do not move with less motion asked for', async () => {
    await app.page.click(sel('btn-server'), { force: true });
    await app.page.waitForFunction((s) => document.querySelector(s)?.textContent.includes('RUNNING'), sel('status-pill'));
    const marks = await app.page.evaluate(() => document.querySelectorAll('.live-pulse, .live-ping').length);
    assert.ok(marks >= 3, `the running state shows its marks (${marks})`);
    // Every animation ends by itself: nothing keeps the engine drawing while the server runs.
    await waitFor('no animation left running', () => app.page.evaluate(() =>
      document.getAnimations().filter((a) => a.playState === 'running').length === 0), { timeout: 30000, interval: 250 });
    const endless = await app.page.evaluate(() => [...document.querySelectorAll('*')]
      .filter((el) => getComputedStyle(el).animationIterationCount === 'infinite').length);
    assert.equal(endless, 0, 'no element carries an endless animation');

    const cdp = await app.page.context().newCDPSession(app.page);
    await cdp.send('Emulation.setEmulatedMedia', { features: [{ name: 'prefers-reduced-motion', value: 'reduce' }] });
    await app.page.click(sel('tab-flags'), { force: true });
    await app.page.click(sel('tab-terminal'), { force: true });
    const moving = await app.page.evaluate(() => [...document.querySelectorAll('.live-pulse, .live-ping')]
      .filter((el) => getComputedStyle(el).animationName !== 'none').length);
    assert.equal(moving, 0, 'with less motion asked for, the marks do not animate');
    await cdp.send('Emulation.setEmulatedMedia', { features: [] });
    await app.page.click(sel('btn-server'), { force: true });
  });
});
