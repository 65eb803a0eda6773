// The tray icon in trayer's notification area: "Hide to Tray" takes the window off the
// screen with the page left as it was, "Show Dashboard" brings it back, "Quit Orvane"
// ends the program with exit code 0 and takes a running server along.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, waitFor, screenshot, geometry, standinParams, alive } from './harness.mjs';

test('the tray menu hides (server and page run on), shows, and quits taking the server along', async () => {
  const app = await launch({ name: 'tray' });
  try {
    await app.trayIcon();
    await screenshot('tray-icon');

    const choose = (item, shot) => app.trayChoose(item, { shot });
    const shown = () => app.shown();

    const server = await app.invoke('start_process', { params: standinParams(['--port', '0']) });
    assert.equal(server.success, true, JSON.stringify(server));

    const mark = `page-state-${Math.random()}`;
    await app.page.evaluate((m) => { window.__e2eMark = m; }, mark);
    assert.equal(await shown(), true);

    await choose('Hide to Tray', 'tray-menu-hide');
    await waitFor('the window to be unmapped', async () => !(await shown()), { timeout: 10000 });
    await screenshot('tray-hidden');
    assert.equal(await app.page.evaluate(() => window.__e2eMark), mark, 'the page ran on, not reloaded');
    assert.equal(app.exited, null, 'the program is still running');
    assert.equal(await app.invoke('is_running'), true, 'and so is the server');
    assert.equal(alive(server.pid), true);

    await choose('Show Dashboard', 'tray-menu-show');
    await waitFor('the window to be mapped again', shown, { timeout: 10000 });
    await screenshot('tray-shown');
    assert.equal(await app.page.evaluate(() => window.__e2eMark), mark, 'the same page, with what it held');
    const g = await geometry(app.window);
    assert.deepEqual([g.width, g.height], [1480, 960]);

    await choose('Quit Orvane', 'tray-menu-quit');
    assert.deepEqual(await app.waitExit({ timeout: 60000 }), { code: 0, signal: null });
    await waitFor('the server to end with the program', () => !alive(server.pid), { timeout: 10000 });
  } finally {
    await app.kill();
  }
});
