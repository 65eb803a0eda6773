// The keyboard in the real window: F1 to F3 take the focus into the tab they show, the
// console's output is a log that the keys scroll, the server's state is a live status,
// the chat's prompt keeps the focus, and a category says what its figures are.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, standinParams, waitFor, xdotool } from './harness.mjs';

const sel = (id) => `[data-testid="${id}"]`;
const focused = (app) => app.page.evaluate(() => {
  const el = document.activeElement;
  return { testId: el?.getAttribute('data-testid'), role: el?.getAttribute('role'), label: el?.getAttribute('aria-label') };
});

describe('the keyboard in the window', () => {
  let app;
  before(async () => {
    app = await launch({ name: 'focus' });
    await app.page.waitForFunction((s) => document.querySelector(s) !== null, sel('flag-card'), { timeout: 30000 });
    await xdotool('windowfocus', '--sync', app.window);
  });
  after(async () => { await app?.kill(); });

  test('F2, F3 and F1 move the focus into the tab they show; the tab strip keeps it', async () => {
    await app.page.keyboard.press('F2');
    assert.deepEqual(await focused(app), { testId: 'console-list', role: 'log', label: 'Server output' });
    await app.page.keyboard.press('F3');
    assert.equal((await focused(app)).testId, 'chat-input');
    await app.page.keyboard.press('F1');
    assert.equal((await focused(app)).testId, 'search-field');
    // The tabs themselves: the arrow keys go from tab to tab, and the focus stays on them.
    await app.page.focus(sel('tab-flags'));
    await app.page.keyboard.press('ArrowRight');
    assert.equal((await focused(app)).testId, 'tab-terminal');
  });

  test('the console is a log the keys scroll, and the server state is read out as a status', async () => {
    const status = () => app.page.evaluate(() => document.querySelector('[role="status"]')?.textContent);
    assert.equal(await status(), 'Status:STOPPED');
    const started = await app.invoke('start_process', { params: standinParams(['--port', '0', '--flood', '400']) });
    assert.equal(started.success, true, JSON.stringify(started));
    // The page shows the output of the server the test started at once.
    await app.page.keyboard.press('F2');
    await waitFor('the flood in the console', () =>
      app.page.evaluate(() => Number(document.querySelector('[data-testid="console-rows"]')?.dataset.total ?? 0) > 400));
    const top = () => app.page.evaluate(() => document.querySelector('[data-testid="console-list"]').scrollTop);
    await app.page.keyboard.press('F2');
    await app.page.keyboard.press('Home');
    await waitFor('the log at its top', async () => (await top()) === 0);
    await app.page.keyboard.press('End');
    await waitFor('the log scrolled down by the keys', async () => (await top()) > 1000);
    await app.invoke('stop_process');
  });

  test('a category button says what its two figures are', async () => {
    await app.page.keyboard.press('F1');
    const name = await app.page.getAttribute(sel('category-model'), 'aria-label');
    assert.match(name, /^.+: \d+ of \d+ options switched on$/);
  });
});
