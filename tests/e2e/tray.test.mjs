// The tray icon in trayer's notification area: "Hide to Tray" takes the window off the
// screen with the page left as it was, "Show Dashboard" brings it back, "Quit Orvane"
// ends the program with exit code 0 and takes a running server along.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { launch, xdotool, waitFor, screenshot, visibleWindows, geometry, standinParams, alive } from './harness.mjs';

const MENU = ['Show Dashboard', 'Hide to Tray', 'Quit Orvane'];

test('the tray menu hides (server and page run on), shows, and quits taking the server along', async () => {
  const app = await launch({ name: 'tray' });
  try {
    const icon = await app.trayIcon();
    await screenshot('tray-icon');

    // Opens the icon's menu and picks an item by keyboard (first item: one Down).
    const choose = async (item, shot) => {
      const known = new Set(await visibleWindows('', app.pid));
      await xdotool('mousemove', icon.x + Math.floor(icon.width / 2), icon.y + Math.floor(icon.height / 2));
      await xdotool('click', 3);
      const menu = await waitFor('the tray menu', async () => {
        for (const w of await visibleWindows('', app.pid)) {
          if (!known.has(w)) return w;
        }
        return null;
      }, { timeout: 10000 });
      const g = await geometry(menu);
      assert.ok(g.height >= 3 * 15, `a menu of three items (${g.width}x${g.height})`);
      await screenshot(shot);
      await sleep(200);
      const presses = Array(MENU.indexOf(item) + 1).fill('Down');
      await xdotool('key', ...presses, 'Return');
      await waitFor('the menu to close', async () =>
        !(await visibleWindows('', app.pid)).includes(menu), { timeout: 10000 });
    };
    const shown = async () => (await visibleWindows('^Orvane$', app.pid)).includes(app.window);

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
