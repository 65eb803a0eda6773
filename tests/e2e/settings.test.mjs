// A setting the user has just changed is there at the next start, however the program
// ended: killed (kill -9) soon after, asked to end (SIGTERM), closed, or gone with the
// login (its session bus and display went away). The web engine writes local storage to
// disk seconds late; the host keeps the settings too, on disk at once.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { launch, freshHome, waitFor, screenshot, env } from './harness.mjs';

const ALIAS = '[data-flag-id="alias"] [data-testid="text-field"]';
const API_KEY = '[data-flag-id="api_key"] [data-testid="text-field"]';

/** The host's settings file in `home` (under the XDG data folder), or null before it is written. */
function settingsFile(home) {
  const root = path.join(home, '.local', 'share');
  const walk = (dir, depth) => {
    if (depth > 3 || !fs.existsSync(dir)) return null;
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isFile() && entry.name === 'settings.json') return full;
      if (entry.isDirectory() && entry.name !== 'QtWebEngine') {
        const found = walk(full, depth + 1);
        if (found) return found;
      }
    }
    return null;
  };
  return walk(root, 0);
}

function hostCopy(home) {
  const file = settingsFile(home);
  if (!file) return null;
  try {
    return JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch {
    return null; // being replaced just now
  }
}

async function mounted(app) {
  await app.page.waitForFunction((s) => document.querySelector(s) !== null, ALIAS, { timeout: 60000 });
}

/** Types `value` as the alias option's value, as a user would. */
async function typeAlias(app, value) {
  await mounted(app);
  await app.page.fill(ALIAS, value, { force: true });
  await waitFor('the page to take the value', () => app.page.evaluate(
    (s) => JSON.parse(localStorage.getItem('orvane_flag_values') ?? '{}').alias === s, value));
}

async function aliasAfterRestart(home, name) {
  const app = await launch({ home, name });
  try {
    await mounted(app);
    return await app.page.inputValue(ALIAS);
  } finally {
    await app.kill();
  }
}

function startDaemon(cmd, args, what) {
  const child = spawn(cmd, args, { stdio: ['ignore', 'pipe', 'ignore'], detached: true });
  fs.appendFileSync(path.join(env.tmp, 'pids'), `${child.pid}\n`);
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve({ child, line: out.split('\n')[0].trim() });
    });
    child.on('exit', (code) => reject(new Error(`${what} ended at start (${code})`)));
  });
}

describe('a setting just changed survives the end of the program', () => {
  test('killed (kill -9) as soon as it was changed', async () => {
    const home = freshHome('settings-kill');
    const app = await launch({ home, name: 'settings-kill' });
    try {
      await typeAlias(app, 'kept-through-kill-9');
      // On disk at once, without the program ending: then killed without a chance to write.
      await waitFor('the host to write the change', () => {
        const copy = hostCopy(home);
        return copy && JSON.parse(copy.orvane_flag_values ?? '{}').alias === 'kept-through-kill-9';
      });
      await app.kill();
      assert.equal(app.exited.signal, 'SIGKILL');
    } finally {
      await app.kill();
    }
    assert.equal(await aliasAfterRestart(home, 'settings-kill-again'), 'kept-through-kill-9');
  });

  test('asked to end (SIGTERM), and closed by the window\'s close button', async () => {
    for (const [label, end] of [
      ['sigterm', async (app) => { process.kill(app.pid, 'SIGTERM'); return app.waitExit(); }],
      ['close', (app) => app.close()],
    ]) {
      const home = freshHome(`settings-${label}`);
      const app = await launch({ home, name: `settings-${label}` });
      try {
        // Ended right after the page took the value, the host's write perhaps still under way.
        await typeAlias(app, `kept-through-${label}`);
        assert.deepEqual(await end(app), { code: 0, signal: null }, label);
      } finally {
        await app.kill();
      }
      assert.equal(await aliasAfterRestart(home, `settings-${label}-again`), `kept-through-${label}`, label);
    }
  });

  test('gone with the login: its session bus and its display went away', async () => {
    const home = freshHome('settings-logout');
    const bus = await startDaemon('dbus-daemon', ['--session', '--nofork', '--print-address=1'], 'dbus-daemon');
    const x = await startDaemon('Xvfb', ['-displayfd', '1', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], 'Xvfb');
    const display = process.env.DISPLAY;
    // The harness finds the window with xdotool, on the display the program uses.
    process.env.DISPLAY = `:${x.line}`;
    let app;
    try {
      app = await launch({ home, name: 'settings-logout', extraEnv: { DBUS_SESSION_BUS_ADDRESS: bus.line } });
      await typeAlias(app, 'kept-through-logout');
      await screenshot('settings-logout-before');
      bus.child.kill('SIGTERM');
      x.child.kill('SIGTERM');
      const ended = await app.waitExit();
      assert.notEqual(ended.signal, 'SIGKILL', JSON.stringify(ended));
    } finally {
      process.env.DISPLAY = display;
      await app?.kill();
      bus.child.kill('SIGKILL');
      x.child.kill('SIGKILL');
    }
    assert.equal(await aliasAfterRestart(home, 'settings-logout-again'), 'kept-through-logout');
  });

  test('the host\'s copy holds no secret, and is its owner\'s alone', async () => {
    const home = freshHome('settings-secret');
    const app = await launch({ home, name: 'settings-secret' });
    try {
      await typeAlias(app, 'after-the-key');
      // The grid draws the cards further down as they come into view: find this one.
      await app.page.fill('[data-testid="search-field"]', 'api key', { force: true });
      await app.page.fill(API_KEY, 'sk-e2e-never-in-the-file', { force: true });
      await app.page.fill('[data-testid="search-field"]', '', { force: true });
      await typeAlias(app, 'after-the-key, with a key');
      const file = await waitFor('the host to write the change', () => {
        const copy = hostCopy(home);
        return copy && JSON.parse(copy.orvane_flag_values ?? '{}').alias === 'after-the-key, with a key' ? settingsFile(home) : null;
      });
      assert.doesNotMatch(fs.readFileSync(file, 'utf8'), /sk-e2e-never-in-the-file/);
      assert.equal(fs.statSync(file).mode & 0o777, 0o600);
    } finally {
      await app.kill();
    }
  });
});
