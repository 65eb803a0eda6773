// One copy per profile: a second start with the same HOME brings the first copy's window
// to the front (also from the tray), ends with exit code 0 and leaves the first copy's
// page and settings as they were; a start with another HOME is a copy of its own.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { freshHome, launch, LEAST_BOUND_MS, run, spawnProgram, waitFor } from './harness.mjs';

const ALREADY_RUNNING = 'Orvane is already running with this profile: its window was brought to the front.';

async function focusedWindow() {
  const { stdout } = await run('xdotool', ['getwindowfocus']);
  return Number(stdout.trim());
}

test('a second start with the same profile shows the first window and ends; another profile starts', async () => {
  const home = freshHome('instance');
  const first = await launch({ home, name: 'instance-first' });
  let other;
  let second;
  try {
    // A change the first copy holds, and a mark of its page: neither may be lost.
    await first.page.click('[data-testid="btn-theme"]', { force: true });
    await first.page.click('[data-testid="theme-card-nord"]', { force: true });
    await first.page.keyboard.press('Escape');
    await first.page.evaluate(() => { window.__e2eMark = 'first page'; });

    await first.trayChoose('Hide to Tray');
    await waitFor('the window to leave the screen', async () => !(await first.shown()));

    second = spawnProgram({ home, name: 'instance-second' });
    const ended = await Promise.race([second.exit, sleep(LEAST_BOUND_MS, null, { ref: false })]);
    assert.deepEqual(ended, { code: 0, signal: null }, `the second copy ends at once\n${second.log()}`);
    assert.match(second.log(), new RegExp(ALREADY_RUNNING.replace(/[.]/g, '\\.')));

    await waitFor('the first window back on the screen', () => first.shown());
    await waitFor('the first window to have the focus', async () => (await focusedWindow()) === first.window);
    assert.equal(first.exited, null, 'the first copy runs on');
    assert.equal(await first.page.evaluate(() => window.__e2eMark), 'first page', 'the same page, not reloaded');
    assert.equal(await first.page.evaluate(() => localStorage.getItem('orvane_theme')), 'nord');

    // Another HOME is another profile: a copy of its own, beside the first.
    other = await launch({ home: freshHome('instance-other'), name: 'instance-other' });
    assert.equal(await other.invoke('is_running'), false);
    assert.deepEqual(await other.close(), { code: 0, signal: null });
    assert.deepEqual(await first.close(), { code: 0, signal: null });

    // With the first copy ended, the same profile starts in full and finds the theme kept.
    const again = await launch({ home, name: 'instance-again' });
    try {
      assert.equal(await again.page.evaluate(() => document.documentElement.dataset.theme), 'nord');
    } finally {
      await again.close();
    }
  } finally {
    if (second) {
      try { process.kill(-second.child.pid, 'SIGKILL'); } catch { /* ended */ }
    }
    await other?.kill();
    await first.kill();
  }
});
