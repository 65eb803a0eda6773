// File > Exit in the real window: the page's close request ends the program as the
// tray's Quit does, the running server stopped first, exit code 0.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, waitFor, screenshot, standinParams, alive, descendants } from './harness.mjs';

const sel = (id) => `[data-testid="${id}"]`;

test('File > Exit with a server running ends the program and the server, exit code 0', async () => {
  const app = await launch({ name: 'exit' });
  try {
    const server = await app.invoke('start_process', { params: standinParams(['--port', '0']) });
    assert.equal(server.success, true, JSON.stringify(server));
    assert.ok(descendants(app.pid).includes(server.pid), 'the server is the program\'s child');

    await app.page.waitForFunction((s) => document.querySelector(s) !== null, sel('menu-file'),
      { timeout: 30000 });
    await app.page.click(sel('menu-file'), { force: true });
    await app.page.waitForFunction((s) => document.querySelector(s) !== null, sel('menuitem-exit'),
      { timeout: 10000 });
    await screenshot('exit-menu-open');
    // The program may end before the click's own answer comes back.
    app.page.click(sel('menuitem-exit'), { force: true }).catch(() => {});

    assert.deepEqual(await app.waitExit({ timeout: 60000 }), { code: 0, signal: null });
    await waitFor('the server to end with the program', () => !alive(server.pid), { timeout: 10000 });
  } finally {
    await app.kill();
  }
});
