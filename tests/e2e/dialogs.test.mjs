// Native pieces the page leans on: links handed to the system opener, alert and
// confirm as native boxes, and saving a file through the native save dialog.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { launch, xdotool, waitFor, screenshot, visibleWindows } from './harness.mjs';

describe('native dialogs, opener and save', () => {
  let app;
  before(async () => { app = await launch({ name: 'dialogs' }); });
  after(async () => { await app?.kill(); });

  /** Gives `win` the keyboard and presses `keys` there. */
  async function keys(win, ...keyNames) {
    await xdotool('windowfocus', '--sync', win);
    await sleep(200);
    await xdotool('key', '--clearmodifiers', ...keyNames);
  }

  async function gone(win) {
    await waitFor(`window ${win} to close`, async () =>
      !(await visibleWindows('.', app.pid)).includes(win), { timeout: 15000 });
  }

  test('a _blank link to https goes to the system opener and the view stays put', async () => {
    const before = await app.page.evaluate(() => location.href);
    const target = 'https://example.org/e2e/path?q=1&r=%C3%A9';
    await app.page.evaluate((href) => {
      const a = document.createElement('a');
      a.id = 'e2e-link';
      a.href = href;
      a.target = '_blank';
      a.rel = 'noreferrer';
      a.textContent = 'open the docs';
      Object.assign(a.style, { position: 'fixed', left: '10px', top: '80px', zIndex: 99999,
        padding: '20px', background: '#fff', color: '#000' });
      document.body.appendChild(a);
    }, target);
    await app.page.click('#e2e-link', { force: true });
    const opened = await waitFor('the opener to be handed the address', () =>
      fs.existsSync(app.openedFile) && fs.readFileSync(app.openedFile, 'utf8'), { timeout: 20000 });
    assert.deepEqual(opened.trim().split('\n'), [target]);
    assert.equal(await app.page.evaluate(() => location.href), before);
    const pages = app.browser.contexts().flatMap((c) => c.pages()).map((p) => p.url());
    assert.deepEqual(pages.filter((u) => u !== 'about:blank'), [before], 'no other page was opened');
    await app.page.evaluate(() => document.getElementById('e2e-link').remove());
  });

  test('a link to another scheme is neither opened nor followed', async () => {
    const before = await app.page.evaluate(() => location.href);
    fs.rmSync(app.openedFile, { force: true });
    // Then a link the opener takes: once it has arrived, the first one has been dealt with.
    const after = 'https://example.org/e2e/after-the-file-link';
    await app.page.evaluate((next) => {
      for (const [id, href, top] of [['e2e-file-link', 'file:///etc/passwd', 160], ['e2e-next-link', next, 240]]) {
        const a = document.createElement('a');
        a.id = id;
        a.href = href;
        a.target = '_blank';
        a.textContent = id;
        Object.assign(a.style, { position: 'fixed', left: '10px', top: `${top}px`, zIndex: 99999, padding: '20px' });
        document.body.appendChild(a);
      }
    }, after);
    await app.page.click('#e2e-file-link', { force: true });
    await app.page.click('#e2e-next-link', { force: true });
    const opened = await waitFor('the next link at the opener', () =>
      fs.existsSync(app.openedFile) && fs.readFileSync(app.openedFile, 'utf8'), { timeout: 20000 });
    assert.deepEqual(opened.trim().split('\n'), [after], 'only the next link was handed to the opener');
    assert.equal(await app.page.evaluate(() => location.href), before);
    await app.page.evaluate(() => ['e2e-file-link', 'e2e-next-link'].forEach((id) => document.getElementById(id).remove()));
  });

  test('confirm waits for the answer: Cancel gives false, OK gives true', async () => {
    for (const [key, expected] of [['Escape', false], ['Return', true]]) {
      const answer = app.page.evaluate(() => window.confirm('Delete this preset?'));
      let settled = false;
      answer.then(() => { settled = true; }, () => { settled = true; });
      const box = await app.dialog('^Orvane$');
      await screenshot(`confirm-${key}`);
      assert.equal(settled, false, 'the page waits while the question is open');
      // The answer follows the key pressed in the box, so confirm waited for it.
      await keys(box, key);
      assert.equal(await answer, expected, `answer after ${key}`);
      await gone(box);
    }
  });

  test('alert returns at once while its box is still showing', async () => {
    const returned = await app.page.evaluate(() => { window.alert('Profile saved.'); return 'returned'; });
    assert.equal(returned, 'returned');
    const box = await app.dialog('^Orvane$');
    await screenshot('alert-showing');
    // The page keeps running while the box is open.
    assert.equal(await app.page.evaluate(() => 6 * 7), 42);
    await keys(box, 'Return');
    await gone(box);
  });

  test('save_file writes exactly the text given, as UTF-8 without a byte-order mark', async () => {
    const content = '#!/bin/sh\r\n# é ü — 😀 \u0000 tab\there\n\nlast line without end';
    const file = path.join(app.home, 'saved', 'launch-e2e.sh');
    fs.mkdirSync(path.dirname(file), { recursive: true });
    const answer = app.invoke('plugin:orvane|save_file', {
      defaultPath: 'launch-server.sh',
      content,
      filters: [{ name: 'Shell script', extensions: ['sh'] }],
    }, { timeout: 60000 });
    const dialog = await app.dialog('.');
    await screenshot('save-dialog');
    await xdotool('windowfocus', '--sync', dialog);
    await sleep(300);
    await xdotool('key', '--clearmodifiers', 'ctrl+a');
    await xdotool('type', '--delay', '20', file);
    await sleep(300);
    await xdotool('key', '--clearmodifiers', 'Return');
    assert.equal(await answer, file);
    assert.deepEqual(fs.readFileSync(file), Buffer.from(content, 'utf8'));
    const leftovers = fs.readdirSync(path.dirname(file)).filter((n) => n !== 'launch-e2e.sh');
    assert.deepEqual(leftovers, [], 'no temporary file is left beside it');
  });

  test('save_file answers null when the dialog is cancelled and writes nothing', async () => {
    const dir = path.join(app.home, 'saved');
    const beforeNames = fs.readdirSync(dir);
    const answer = app.invoke('plugin:orvane|save_file', {
      defaultPath: 'cancelled.sh', content: 'x', filters: [],
    }, { timeout: 60000 });
    const dialog = await app.dialog('.');
    await keys(dialog, 'Escape');
    assert.equal(await answer, null);
    assert.deepEqual(fs.readdirSync(dir), beforeNames);
  });
});
