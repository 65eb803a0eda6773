// The window and the page it shows: the program's own scheme, the window's sizes, the
// command wire's refusals, and local storage that outlives the program.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, freshHome, geometry, run, screenshot } from './harness.mjs';

describe('the window and its page', () => {
  let app;
  before(async () => { app = await launch({ name: 'window' }); });
  after(async () => { await app?.kill(); });

  test('the page comes from orvane://app/ and has mounted', async () => {
    await app.page.waitForFunction(() => document.getElementById('root')?.childElementCount > 0,
      null, { timeout: 30000 });
    const seen = await app.page.evaluate(() => ({
      protocol: location.protocol,
      host: location.host,
      title: document.title,
      lang: document.documentElement.lang,
      secure: window.isSecureContext,
      rootText: document.getElementById('root').innerText,
      bridge: typeof window.qt?.webChannelTransport === 'object',
    }));
    await screenshot('window-start');
    assert.equal(seen.protocol, 'orvane:');
    assert.equal(seen.host, 'app');
    assert.equal(seen.title, 'Orvane');
    assert.equal(seen.lang, 'en');
    assert.equal(seen.secure, true);
    assert.ok(seen.rootText.trim().length > 0, 'the root element shows something');
    assert.equal(seen.bridge, true);
  });

  test('the window starts at 1480x960 and the page fills it', async () => {
    const g = await geometry(app.window);
    assert.deepEqual([g.width, g.height], [1480, 960]);
    const inner = await app.page.evaluate(() => [window.innerWidth, window.innerHeight]);
    assert.deepEqual(inner, [1480, 960]);
  });

  test('the window declares 1100x720 as its smallest size', async () => {
    // There is no window manager here, and X itself lets anyone resize a window below its
    // hints (xdotool windowsize 900 600 sticks), so the check reads the hint every window
    // manager enforces: WM_NORMAL_HINTS' minimum size.
    const { stdout } = await run('xprop', ['-id', String(app.window), 'WM_NORMAL_HINTS']);
    const min = stdout.match(/minimum size: (\d+) by (\d+)/);
    assert.ok(min, `no minimum size in WM_NORMAL_HINTS: ${stdout}`);
    assert.deepEqual([Number(min[1]), Number(min[2])], [1100, 720]);
  });

  test('the window names the class of its desktop entry and carries the logo at several sizes', async () => {
    const { stdout: wmClass } = await run('xprop', ['-id', String(app.window), 'WM_CLASS']);
    // The installed entry's StartupWMClass (tests/install checks the entry); X takes icons up to 128 px.
    assert.match(wmClass, /= "orvane", "Orvane"$/m);
    const { stdout: icons } = await run('sh', ['-c', `xprop -id ${app.window} _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)'`]);
    const sizes = [...icons.matchAll(/Icon \((\d+) x \d+\)/g)].map((m) => Number(m[1]));
    for (const size of [16, 24, 32, 48, 64, 128]) assert.ok(sizes.includes(size), `no ${size} px icon among ${sizes}`);
  });

  test('an unknown command is refused with its name', async () => {
    for (const name of ['isRunning', 'Is_running', 'is_running ', 'get_systeminfo', '']) {
      const r = await app.call(name, {});
      assert.deepEqual(r, { ok: false, text: `Command ${name} not found` }, `for ${JSON.stringify(name)}`);
    }
  });

  test('a host operation outside the permission list is refused by the ACL', async () => {
    for (const name of ['plugin:window|close', 'plugin:fs|read_file', 'plugin:shell|execute',
      'plugin:orvane|secret_list', 'plugin:event|emit']) {
      const r = await app.call(name, {});
      assert.deepEqual(r, { ok: false, text: `Command ${name} not allowed by ACL` });
    }
    // The window is still there and the page still answers.
    assert.equal(await app.page.evaluate(() => document.title), 'Orvane');
  });
});

describe('local storage', () => {
  test('a value stored in one run is there in the next run with the same home', async () => {
    const home = freshHome('storage');
    const value = `kept-${Date.now()}-${Math.random()}`;
    const first = await launch({ home, name: 'storage-1' });
    try {
      assert.equal(await first.page.evaluate(() => localStorage.getItem('e2e-probe')), null);
      await first.page.evaluate((v) => localStorage.setItem('e2e-probe', v), value);
      const exit = await first.close();
      assert.deepEqual(exit, { code: 0, signal: null });
    } finally {
      await first.kill();
    }
    const second = await launch({ home, name: 'storage-2' });
    try {
      assert.equal(await second.page.evaluate(() => localStorage.getItem('e2e-probe')), value);
    } finally {
      await second.kill();
    }
    const other = await launch({ name: 'storage-3' });
    try {
      assert.equal(await other.page.evaluate(() => localStorage.getItem('e2e-probe')), null,
        'another home starts empty');
    } finally {
      await other.kill();
    }
  });
});
