// A server that ends by itself at once, in the real window: the stand-in refuses the first
// run's "--flash-attn on" as b4748 does, finds its port taken and exits with code 1. The
// console shows its lines in their tones and without terminal escapes, the failure in the
// error tone, the option the server refused with the way to adapt the options, and its
// state badge tells the failure from a stop; changing the filter leaves the view where
// the user put it.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import net from 'node:net';
import { launch, freshHome, freePort, waitFor, screenshot, env } from './harness.mjs';

const sel = (id) => `[data-testid="${id}"]`;
// Fewer than the console keeps (2,000), so the lines before the flood stay in the list.
const FLOOD = 1500;

/** The console's drawn rows: text and tone. */
function drawnRows(s) {
  return [...document.querySelectorAll(s)].map((row) => ({ text: row.textContent, tone: row.getAttribute('data-tone') }));
}

/** Where the console's view stands. */
function view(s) {
  const list = document.querySelector(s.list);
  return {
    scrollTop: list.scrollTop,
    atEnd: list.scrollHeight - list.clientHeight - list.scrollTop <= 2,
    autoScroll: document.querySelector(s.toggle)?.getAttribute('title'),
    firstText: list.querySelector(s.row)?.textContent ?? null,
  };
}
const viewSelectors = { list: sel('console-list'), row: sel('log-row'), toggle: sel('console-autoscroll') };

describe('a server that ends by itself with a failure', () => {
  let app;
  let holder;

  before(async () => {
    // Another program holds the port: the server cannot bind it and exits with code 1.
    const port = await freePort();
    holder = net.createServer();
    await new Promise((resolve) => holder.listen(port, '127.0.0.1', resolve));

    const home = freshHome('serverend');
    const setup = await launch({ home, name: 'serverend-setup' });
    await setup.page.waitForFunction(() => localStorage.getItem('orvane_flags_matrix') !== null, null, { timeout: 30000 });
    await setup.page.evaluate(({ binary, serverPort, lines }) => {
      const custom = (id, flag, type) => ({ id, flag, name: id, category: 'custom', type, description: 'the stand-in' });
      const flags = JSON.parse(localStorage.getItem('orvane_flags_matrix'));
      flags.unshift(custom('emit_stderr', '--emit-stderr', 'string'), custom('emit_stdout', '--emit-stdout', 'string'), custom('flood', '--flood', 'number'));
      localStorage.setItem('orvane_flags_matrix', JSON.stringify(flags));
      localStorage.setItem('orvane_binary_path', binary);
      localStorage.setItem('orvane_flag_values', JSON.stringify({
        model: 'tiny.gguf',
        flash_attn: 'on',
        port: serverPort,
        emit_stderr: 'error: invalid argument: on\\n0.00.011.782 W srv  llama_server: CORS is set to allow all origins\\n',
        emit_stdout: '\\x1b[1;32mcoloured\\x1b[0m text\\nLoading model... |\\x08-\\x08 \\x08\\n',
        flood: lines,
      }));
      localStorage.setItem('orvane_enabled_flags', JSON.stringify({
        model: true, flash_attn: true, port: true, emit_stderr: true, emit_stdout: true, flood: true,
      }));
    }, { binary: env.standin, serverPort: port, lines: FLOOD });
    await setup.close();

    app = await launch({ home, name: 'serverend' });
    await app.page.waitForFunction((s) => document.querySelector(s) !== null, sel('btn-server'), { timeout: 30000 });
  });
  after(async () => {
    await app?.kill();
    holder?.close();
  });

  /** Types `text` into the console's filter and waits for the rows it shows: every one holds it. */
  const filtered = async (text) => {
    await app.page.fill(sel('console-filter'), text, { force: true });
    return waitFor(`rows holding ${text}`, async () => {
      const drawn = await app.page.evaluate(drawnRows, sel('log-row'));
      return drawn.length > 0 && drawn.every((r) => r.text.toLowerCase().includes(text.toLowerCase())) ? drawn : null;
    }, { timeout: 20000 });
  };

  test('shows the failure, the refused option and the lines in their tones', async () => {
    // The lines the page writes itself, and only they, hold a bracket and a blank
    // ("[SYSTEM] ", "[ERROR] "): filtered, they are all in view, in their order.
    await app.page.click(sel('tab-terminal'), { force: true });
    await app.page.fill(sel('console-filter'), '] ', { force: true });
    await app.page.click(sel('btn-server'), { force: true });
    // The start's answer and the server's end travel apart and may come in either
    // order; once both have been shown, everything this run brings is in.
    const own = await waitFor('the launch line and the failure', async () => {
      const drawn = await app.page.evaluate(drawnRows, sel('log-row'));
      const texts = drawn.map((r) => r.text);
      return texts.some((t) => t.startsWith('[SYSTEM] Launched ')) && texts.includes('[ERROR] Process failed (Exit code: 1)')
        ? drawn
        : null;
    }, { timeout: 60000 }).catch(async (err) => {
      const rows = await app.page.evaluate(drawnRows, sel('log-row'));
      err.message += `\nthe console's rows: ${JSON.stringify(rows.slice(-8))}`;
      throw err;
    });
    // The launch first, then the end and what mends it: the end wins over the start.
    assert.equal(own.length, 3, JSON.stringify(own));
    assert.match(own[0].text, /^\[SYSTEM\] Launched .*standin_server.* \(PID: \d+\)$/);
    assert.deepEqual(own[1], { text: '[ERROR] Process failed (Exit code: 1)', tone: 'error' });
    assert.match(own[2].text, /refused the option "Flash Attention" \(--flash-attn on\).*"Run --help"/);
    const badge = await app.page.evaluate((s) => {
      const el = document.querySelector(s);
      return el && { text: el.textContent, state: el.getAttribute('data-state') };
    }, sel('console-state'));
    assert.deepEqual(badge, { text: 'PROCESS FAILED(exit code 1)', state: 'failed' });
    assert.equal((await app.page.textContent(sel('btn-server'))).trim(), 'START SERVER');
    assert.ok(await app.page.$(sel('tab-failed-dot')), 'the console tab carries the failure');
    assert.equal((await app.page.textContent(sel('status-pill'))).trim(), 'FAILED (exit code 1)');
    await screenshot('console-failed-end');

    // The lines before it, found through the filter: tones by words and level letters,
    // and no terminal escape left.
    assert.deepEqual((await filtered('invalid argument')).map((r) => r.tone), ['error']);
    assert.deepEqual((await filtered('CORS')).map((r) => r.tone), ['warning']);
    const coloured = await filtered('coloured');
    assert.deepEqual(coloured.map((r) => r.text), ['coloured text\n']);
    assert.deepEqual((await filtered('Loading model...')).map((r) => r.text), ['Loading model...  \n']);
    await app.page.fill(sel('console-filter'), '', { force: true });
    const all = await waitFor('the rows the last filter hid', async () => {
      const drawn = await app.page.evaluate(drawnRows, sel('log-row'));
      return drawn.some((r) => !r.text.includes('Loading model...')) ? drawn : null;
    }, { timeout: 20000 });
    assert.ok(all.every((r) => !/[\u0000-\u0008\u000b-\u001f\u007f]/.test(r.text)), 'no control character is drawn');
  });

  test('changing the filter leaves a view the user moved up where it is', async () => {
    await app.page.fill(sel('console-filter'), '', { force: true });
    await waitFor('the view at the end', async () => {
      const v = await app.page.evaluate(view, viewSelectors);
      return v.atEnd && v.autoScroll === 'Auto-scroll is ON' ? v : null;
    }, { timeout: 20000 });
    // Moved up by other means than the wheel or the scroll bar (the keys, a script):
    // auto-scroll stays on.
    await app.page.evaluate((s) => { document.querySelector(s).scrollTop = 2000; }, sel('console-list'));
    const up = await waitFor('the view moved up', async () => {
      const v = await app.page.evaluate(view, viewSelectors);
      return !v.atEnd && Math.abs(v.scrollTop - 2000) < 2 ? v : null;
    }, { timeout: 20000 });
    assert.equal(up.autoScroll, 'Auto-scroll is ON');

    await app.page.fill(sel('console-filter'), 'flood line 1', { force: true });
    const filteredView = await waitFor('the filtered rows drawn', async () => {
      const v = await app.page.evaluate(view, viewSelectors);
      return v.firstText?.startsWith('flood line 1') ? v : null;
    }, { timeout: 20000 });
    // Two display updates later it has not gone to the end either.
    await app.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const settled = await app.page.evaluate(view, viewSelectors);
    assert.ok(!settled.atEnd, `the filter moved the view to the end (${JSON.stringify(settled)})`);
    assert.ok(Math.abs(settled.scrollTop - filteredView.scrollTop) < 2, `the view moved (${filteredView.scrollTop} -> ${settled.scrollTop})`);
    assert.equal(settled.autoScroll, 'Auto-scroll is ON');
    await screenshot('console-filter-kept-view');
  });
});
