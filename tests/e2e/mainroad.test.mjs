// The main road in the real window, through the page's own controls: a chosen executable
// and model, START SERVER, the console showing the launch line and the server's output,
// STOP, and the stopped line with exit code 0.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, freshHome, freePort, waitFor, screenshot, env, alive } from './harness.mjs';

const sel = (id) => `[data-testid="${id}"]`;

/** The console's rows as text, oldest first. */
function consoleRows(app) {
  return app.page.evaluate((s) => [...document.querySelectorAll(s)].map((row) => row.textContent), sel('log-row'));
}

async function waitForRow(app, what, match) {
  return waitFor(what, async () => (await consoleRows(app)).find(match) ?? null, { timeout: 30000 });
}

describe('starting and stopping the server from the page', () => {
  let app;
  let port;

  before(async () => {
    const home = freshHome('mainroad');
    port = await freePort();
    // A first run that chose the stand-in and a model: the settings it would have stored.
    app = await launch({ home, name: 'mainroad-setup' });
    await app.page.evaluate(({ binary, serverPort }) => {
      localStorage.setItem('orvane_binary_path', binary);
      localStorage.setItem('orvane_flag_values', JSON.stringify({ model: 'tiny.gguf', host: '127.0.0.1', port: serverPort }));
      localStorage.setItem('orvane_enabled_flags', JSON.stringify({ model: true, host: true, port: true }));
    }, { binary: env.standin, serverPort: port });
    await app.close();
    app = await launch({ home, name: 'mainroad' });
    await app.page.waitForFunction((s) => document.querySelector(s) !== null, sel('btn-server'), { timeout: 30000 });
  });
  after(async () => { await app?.kill(); });

  test('START SERVER launches it, the console shows its lines, STOP ends it', async () => {
    assert.equal((await app.page.textContent(sel('btn-server'))).trim(), 'START SERVER');
    await app.page.click(sel('btn-server'), { force: true });

    const launched = await waitForRow(app, 'the launch line', (t) => t.includes('[SYSTEM] Launched '));
    const pid = Number(launched.match(/\(PID: (\d+)\)/)?.[1]);
    assert.ok(launched.includes(`[SYSTEM] Launched ${env.standin} (PID: ${pid})`), launched);
    assert.ok(alive(pid), 'the stand-in runs');
    // The page switched to the console by itself and shows the running state.
    assert.ok(await app.page.$(sel('console-panel')), 'the console tab is shown');
    await waitForRow(app, 'the listening line', (t) => t.includes(`listening on http://127.0.0.1:${port}`));
    assert.equal((await app.page.textContent(sel('btn-server'))).trim(), 'STOP SERVER');
    await screenshot('mainroad-running');

    await app.page.click(sel('btn-server'), { force: true });
    await waitForRow(app, 'the stopped line', (t) => t.includes('[SYSTEM] Process stopped (Exit code: 0)'));
    await waitFor('the stand-in to end', () => !alive(pid), { timeout: 20000 });
    await waitFor('START SERVER again', async () =>
      (await app.page.textContent(sel('btn-server'))).trim() === 'START SERVER', { timeout: 20000 });
    await screenshot('mainroad-stopped');
  });
});
