// The page stays the program's own and keeps working: window.open is refused (its
// address handed to the opener), navigating away (about:blank) brings the page back, a
// killed render process comes back once and is not restarted in a loop, the engine's
// own context menu and reload keys are gone, and with no executable chosen the page
// names the Linux programs.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import { launch, xdotool, waitFor, screenshot, visibleWindows, watchMaps, geometry, descendants, cmdline, alive,
  freshHome, freePort, env, root } from './harness.mjs';

const WebSocket = createRequire(path.join(root, 'page', 'package.json'))('ws');

const sel = (id) => `[data-testid="${id}"]`;
const within = (promise, ms, what) => Promise.race([
  promise,
  sleep(ms, null, { ref: false }).then(() => { throw new Error(`${what} did not answer within ${ms} ms`); }),
]);

/** The web engine's render processes, as the engine itself lists them. */
async function renderers(app) {
  const session = await app.browser.newBrowserCDPSession();
  try {
    const { processInfo } = await session.send('SystemInfo.getProcessInfo');
    return processInfo.filter((p) => p.type === 'renderer').map((p) => p.id).filter((pid) => alive(pid));
  } finally {
    await session.detach().catch(() => {});
  }
}

/** The page that shows orvane://app/ now (a new one after a restart). */
async function ownPage(app) {
  return waitFor('the page at orvane://app/', async () => {
    for (const context of app.browser.contexts()) {
      for (const page of context.pages()) {
        if (!page.url().startsWith('orvane://app/')) continue;
        const ready = await within(page.evaluate(() => document.getElementById('root')?.childElementCount > 0),
          10000, 'the page').catch(() => false);
        if (ready) return page;
      }
    }
    return null;
  }, { timeout: 60000, interval: 250 });
}

async function otherWindows(app) {
  return (await visibleWindows('.', app.pid)).filter((w) => w !== app.window);
}

describe('the page guards itself', () => {
  let app;
  before(async () => { app = await launch({ name: 'pageguard' }); });
  after(async () => { await app?.kill(); });

  test('a right click offers the edit actions on text only, and the engine\'s menu nowhere', async () => {
    // Popup menus carry no title: any window of the program that was not there before.
    const known = new Set(await visibleWindows('', app.pid));
    const menus = async () => (await visibleWindows('', app.pid)).filter((w) => !known.has(w));
    await app.page.keyboard.press('F2');
    await app.page.waitForFunction((s) => document.querySelector(s) !== null, sel('console-filter'), { timeout: 20000 });
    await app.page.fill(sel('console-filter'), 'select me', { force: true });
    const box = await app.page.evaluate((s) => {
      const r = document.querySelector(s).getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    }, sel('console-filter'));

    // Somewhere without text (the header's empty space), then in a text field, whose
    // menu (Cut, Copy, Paste and Select All) shows that both clicks were handled: a menu
    // for the first would have been mapped before it.
    const header = await geometry(app.window);
    const maps = await watchMaps();
    let menu;
    let shown;
    try {
      await xdotool('mousemove', header.x + 700, header.y + 140);
      await xdotool('click', 3);
      const at = { x: header.x + Math.round(box.x), y: header.y + Math.round(box.y) };
      await xdotool('mousemove', at.x, at.y);
      await xdotool('click', 3);
      // The menu of the second click opens where it was made.
      menu = await waitFor('the edit menu', async () => {
        for (const w of await menus()) {
          const g = await geometry(w);
          if (Math.abs(g.x - at.x) <= 8 && Math.abs(g.y - at.y) <= 8) return w;
        }
        return null;
      }, { timeout: 10000 })
        .catch(async (err) => { await screenshot('pageguard-edit-menu-missing'); throw new Error(`${err.message} at ${JSON.stringify(box)} in ${JSON.stringify(header)}`); });
      shown = maps.mapped().filter((m) => m.type !== 'TOOLTIP');
    } finally {
      maps.stop();
    }
    assert.deepEqual(shown.map((m) => m.window), [menu], `one menu, none where there is no text: ${JSON.stringify(shown)}`);
    await screenshot('pageguard-edit-menu');
    const size = await geometry(menu);
    // Select All is the fourth item.
    await xdotool('key', 'Down', 'Down', 'Down', 'Down', 'Return');
    await waitFor('the menu to close', async () => (await menus()).length === 0, { timeout: 10000 });
    const selected = await waitFor('the field\'s text to be selected', () => app.page.evaluate((s) => {
      const input = document.querySelector(s);
      return input.selectionStart === 0 && input.selectionEnd === input.value.length ? input.value : null;
    }, sel('console-filter')), { timeout: 10000 });
    assert.equal(selected, 'select me');

    // Selected text that cannot be edited: only copying it (a shorter menu).
    await app.page.evaluate(() => {
      const p = document.createElement('p');
      p.id = 'e2e-selectable';
      p.textContent = 'some selected words';
      Object.assign(p.style, { position: 'fixed', left: '40px', top: '300px', zIndex: 99999,
        userSelect: 'text', background: '#fff', color: '#000', padding: '10px' });
      document.body.appendChild(p);
      getSelection().selectAllChildren(p);
    });
    await xdotool('mousemove', header.x + 80, header.y + 320);
    await xdotool('click', 3);
    const copyMenu = await waitFor('the copy menu', async () => (await menus())[0] ?? null, { timeout: 10000 });
    await screenshot('pageguard-copy-menu');
    const copySize = await geometry(copyMenu);
    assert.ok(copySize.height < size.height, `fewer items: ${copySize.height} < ${size.height}`);
    await xdotool('key', 'Escape');
    await waitFor('the menu to close', async () => (await menus()).length === 0, { timeout: 10000 });
    await app.page.evaluate(() => document.getElementById('e2e-selectable').remove());
  });

  test('no key reloads the page', async () => {
    await app.page.evaluate(() => {
      window.__e2eMark = 'kept';
      window.__e2eKeys = [];
      window.addEventListener('keyup', (e) => window.__e2eKeys.push(e.key));
    });
    const navigations = [];
    const onNavigation = (frame) => navigations.push(frame.url());
    app.page.on('framenavigated', onNavigation);
    try {
      await xdotool('windowfocus', '--sync', app.window);
      // The last key is no reload key: once the page has it, the engine has handled the others.
      for (const key of ['F5', 'ctrl+r', 'ctrl+shift+r', 'shift+F5', 'alt+Left', 'F12']) {
        await xdotool('key', '--clearmodifiers', key);
      }
      await waitFor('the page to have every key', () => within(app.page.evaluate(() => window.__e2eKeys.includes('F12')),
        10000, 'the page'));
      assert.equal(await within(app.page.evaluate(() => window.__e2eMark), 10000, 'the page'), 'kept');
      assert.deepEqual(navigations, [], 'nothing was loaded');
    } finally {
      app.page.off('framenavigated', onNavigation);
    }
  });

  test('with no executable chosen, START names the Linux programs', async () => {
    // What the page hands the native box, kept on its way there.
    await app.page.evaluate(() => {
      const alert = window.alert.bind(window);
      window.alert = (text) => {
        window.__e2eAlerted = text;
        alert(text);
      };
    });
    await app.page.click(sel('btn-server'), { force: true });
    const box = await app.dialog('^Orvane$');
    assert.equal(await app.page.evaluate(() => window.__e2eAlerted),
      'Please select a llama-server or llama-cli executable binary first.');
    await screenshot('pageguard-select-binary');
    // The box shows the page's text as it is; the page handed it over through alert().
    await xdotool('windowfocus', '--sync', box);
    await xdotool('key', '--clearmodifiers', 'Return');
    await waitFor('the box to close', async () => (await otherWindows(app)).length === 0, { timeout: 10000 });
    const preview = await app.page.textContent(sel('commandbar-box'));
    assert.match(preview, /^\s*❯?\s*llama-server --/);
  });
});

describe('the page comes back', () => {
  test('after about:blank replaced it', async () => {
    const app = await launch({ name: 'pageblank' });
    try {
      // about:blank is never offered to the navigation check; the page is loaded again.
      await app.page.evaluate(() => { location.href = 'about:blank'; }).catch(() => {});
      const page = await ownPage(app);
      assert.equal(await within(page.evaluate(() => location.href), 10000, 'the page'), 'orvane://app/index.html');
      assert.equal(await within(page.evaluate(() => 6 * 7), 10000, 'the page'), 42);
    } finally {
      await app.kill();
    }
  });

  test('after its render process was killed, once and not in a loop', async () => {
    const app = await launch({ name: 'pagerestart' });
    try {
      let page;
      // Killed: it comes back with a console line saying so.
      const [first] = await waitFor('the render process', async () => {
        const pids = await renderers(app);
        return pids.length ? pids : null;
      });
      process.kill(first, 'SIGKILL');
      await waitFor('a new render process', async () => {
        const pids = await renderers(app);
        return pids.length > 0 && !pids.includes(first);
      }, { timeout: 60000 });
      // Playwright keeps a crashed page dead: look at the page afresh.
      await app.disconnect();
      await app.connect();
      page = await ownPage(app);
      await page.keyboard.press('F2');
      await page.waitForFunction(() => [...document.querySelectorAll('[data-testid="log-row"]')]
        .some((r) => r.textContent.includes('The page was restarted')), null, { timeout: 30000 });
      const line = await page.evaluate(() => [...document.querySelectorAll('[data-testid="log-row"]')]
        .map((r) => r.textContent).find((t) => t.includes('The page was restarted')));
      assert.match(line, /^\[SYSTEM\] The page was restarted: its process (was killed|crashed|exited with code -?\d+)\.\n$/);
      await screenshot('pagerestart-back');
      assert.equal(await within(page.evaluate(() => 6 * 7), 10000, 'the restarted page'), 42);

      // Killed again at once: not brought back in a loop; the program says so and goes on.
      const [second] = await renderers(app);
      process.kill(second, 'SIGKILL');
      // The box says the program gave up; once it is answered and gone, the program has
      // gone on past that choice, and a restart it had set going would be under way.
      const box = await app.dialog('^Orvane$', { timeout: 30000 });
      await screenshot('pagerestart-gave-up');
      await xdotool('windowfocus', '--sync', box);
      await xdotool('key', '--clearmodifiers', 'Return');
      await waitFor('the box to close', async () => !(await visibleWindows('^Orvane$', app.pid)).includes(box));
      assert.deepEqual(await renderers(app), [], 'no new render process was started');
      assert.equal(app.exited, null, 'the program runs on');
      assert.equal(alive(app.pid), true);
    } finally {
      await app.kill();
    }
  });
});

// Playwright attaches to every new window and holds it paused until it has looked at it,
// which freezes the page's process when the window is refused; so this one drives the
// page over a bare DevTools connection instead.
describe('window.open', () => {
  test('hands a permitted address to the opener, opens nothing, and the page goes on', async () => {
    const home = freshHome('window-open');
    const opened = path.join(home, 'opened.txt');
    const fakeBin = path.join(home, 'fake-bin');
    fs.mkdirSync(fakeBin, { recursive: true });
    fs.writeFileSync(path.join(fakeBin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o755 });
    const port = await freePort();
    const child = spawn(env.program, [], {
      env: { ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, '.config'),
        XDG_CACHE_HOME: path.join(home, '.cache'), XDG_DATA_HOME: path.join(home, '.local', 'share'),
        PATH: `${fakeBin}:${process.env.PATH}`, BROWSER: path.join(fakeBin, 'xdg-open'),
        QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}` },
      cwd: home, detached: true, stdio: 'ignore',
    });
    fs.appendFileSync(path.join(env.tmp, 'pids'), `${child.pid}\n`);
    let ws;
    try {
      const target = await waitFor('the page target', async () => {
        const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
        return list.find((t) => t.url.startsWith('orvane://app/')) ?? null;
      }, { timeout: 60000, interval: 250 });
      ws = new WebSocket(target.webSocketDebuggerUrl);
      await new Promise((resolve, reject) => { ws.on('open', resolve); ws.on('error', reject); });
      let nextId = 0;
      const pending = new Map();
      ws.on('message', (m) => {
        const d = JSON.parse(m);
        pending.get(d.id)?.(d);
        pending.delete(d.id);
      });
      const evaluate = (expression) => within(new Promise((resolve) => {
        const id = ++nextId;
        pending.set(id, (d) => resolve(d.result?.result?.value));
        ws.send(JSON.stringify({ id, method: 'Runtime.evaluate', params: { expression, returnByValue: true } }));
      }), 20000, expression);
      await waitFor('the page to mount', () => evaluate("document.getElementById('root')?.childElementCount > 0"));

      const url = 'https://example.org/e2e/window-open';
      await evaluate(`window.__e2eWin = window.open(${JSON.stringify(url)}); true`);
      const handed = await waitFor('the opener to be handed the address', () =>
        fs.existsSync(opened) && fs.readFileSync(opened, 'utf8'), { timeout: 20000 });
      assert.deepEqual(handed.trim().split('\n'), [url]);
      // The page goes on: later scripts answer, and the window it was given is closed.
      assert.equal(await evaluate('6 * 7'), 42);
      assert.equal(await waitFor('the refused window to be closed', () =>
        evaluate('window.__e2eWin === null || window.__e2eWin.closed')), true);
      const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
      assert.deepEqual(list.filter((t) => t.type === 'page').map((t) => t.url), ['orvane://app/index.html'],
        'no other page is open');
    } finally {
      ws?.close();
      try { process.kill(-child.pid, 'SIGKILL'); } catch { /* gone */ }
    }
  });
});

describe('the window shows the page\'s own document only', () => {
  let app;
  before(async () => { app = await launch({ name: 'pagedocument' }); });
  after(async () => { await app?.kill(); });

  test('another address on the page\'s origin is refused, and the page goes on', async () => {
    await app.page.evaluate(() => { window.__e2eMark = 'kept'; });
    // The page files would answer each of these with the document, whose assets would then
    // be looked for under the wrong folder: a blank window.
    for (const address of ['orvane://app/a/b', 'orvane://app/../../etc/passwd', 'orvane://app/',
      'orvane://app/index.html?x', 'orvane://app/assets/']) {
      await assert.rejects(app.page.goto(address, { timeout: 30000 }), /ERR_ABORTED|ERR_BLOCKED|aborted/i, address);
      assert.equal(app.page.url(), 'orvane://app/index.html', address);
      assert.equal(await within(app.page.evaluate(() => window.__e2eMark), 10000, 'the page'), 'kept', address);
    }
    assert.ok(await app.page.evaluate(() => document.getElementById('root')?.childElementCount > 0));
  });

  test('an address the page writes into its own history brings the document back', async () => {
    await app.page.evaluate(() => history.replaceState(null, '', '/a/b')).catch(() => {});
    const page = await ownPage(app);
    await waitFor('the document at its own address', async () =>
      (await within(page.evaluate(() => location.href), 10000, 'the page')) === 'orvane://app/index.html');
    await page.keyboard.press('F2');
    const line = await waitFor('the console line that says why', () => page.evaluate(() =>
      [...document.querySelectorAll('[data-testid="log-row"]')].map((r) => r.textContent)
        .find((t) => t.includes('The page was restarted')) ?? null), { timeout: 30000 });
    assert.equal(line, '[SYSTEM] The page was restarted: it had been replaced by orvane://app/a/b.\n');
  });
});
