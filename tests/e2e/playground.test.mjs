// The chat playground in the real window against the stand-in server: a streaming answer
// stays in view while the list is at its end, and scrolling up keeps the user's place.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { launch, freshHome, freePort, waitFor, env, screenshot } from './harness.mjs';

const sel = (id) => `[data-testid="${id}"]`;

/** The message list's scroll position. */
const listState = (app) => app.page.evaluate((s) => {
  const list = document.querySelector(s);
  return { top: list.scrollTop, height: list.scrollHeight, client: list.clientHeight };
}, sel('chat-messages'));
const atEnd = ({ top, height, client }) => height - top - client <= 2;

describe('the chat playground', () => {
  let app;
  let server;

  before(async () => {
    const port = await freePort();
    // Slow enough tokens that the answer is seen streaming.
    server = spawn(env.standin, ['--port', String(port), '--token-ms', '120'], { stdio: ['ignore', 'ignore', 'pipe'] });
    await waitFor('the stand-in listening', async () => {
      try { return (await fetch(`http://127.0.0.1:${port}/health`)).ok; } catch { return false; }
    }, { timeout: 30000 });

    const home = freshHome('playground');
    app = await launch({ home, name: 'playground-setup' });
    await app.page.evaluate((serverPort) => {
      localStorage.setItem('orvane_flag_values', JSON.stringify({ host: '127.0.0.1', port: serverPort }));
      localStorage.setItem('orvane_enabled_flags', JSON.stringify({ host: true, port: true }));
    }, port);
    await app.close();
    app = await launch({ home, name: 'playground' });
    await app.page.waitForFunction((s) => document.querySelector(s) !== null, sel('tab-playground'), { timeout: 30000 });
    await app.page.click(sel('tab-playground'), { force: true });
    await app.page.waitForFunction((s) => document.querySelector(s) !== null, sel('chat-messages'), { timeout: 30000 });
  });
  after(async () => {
    await app?.kill();
    server?.kill('SIGKILL');
  });

  async function ask(text) {
    const answers = await app.page.evaluate((s) => document.querySelectorAll(s).length, sel('chat-answer'));
    await app.page.fill(sel('chat-input'), text, { force: true });
    await app.page.click(sel('chat-send'), { force: true });
    // The answer is done once it carries its timing footer.
    await waitFor('the streamed answer', () => app.page.evaluate(({ a, t, n }) =>
      document.querySelectorAll(a).length > n && document.querySelectorAll(t).length > n, { a: sel('chat-answer'), t: sel('chat-timing'), n: answers }),
    { timeout: 60000 });
  }

  test('after a message is sent, with Enter or the Send button, the prompt keeps the focus', async () => {
    const focusedId = () => app.page.evaluate(() => document.activeElement?.getAttribute('data-testid'));
    const timings = () => app.page.evaluate((t) => document.querySelectorAll(t).length, sel('chat-timing'));
    const before = await timings();
    await app.page.focus(sel('chat-input'));
    await app.page.keyboard.type('Hello by Enter');
    await app.page.keyboard.press('Enter');
    assert.equal(await focusedId(), 'chat-input', 'while the answer comes');
    await waitFor('the answer to the message sent by Enter', async () => (await timings()) > before, { timeout: 60000 });
    await ask('Hello by the button');
    assert.equal(await focusedId(), 'chat-input', 'after the button sent it');
  });

  test('a streaming answer stays in view unless the list was scrolled up', async () => {
    // A system prompt taller than the list, so that the list scrolls.
    const tall = Array.from({ length: 120 }, (_, i) => `Rule ${i + 1}: answer briefly.`).join('\n');
    await app.page.fill(sel('chat-system-prompt'), tall, { force: true });
    await app.page.click(sel('chat-clear'), { force: true });
    const first = await listState(app);
    assert.ok(first.height > first.client + 200, `the list overflows (${JSON.stringify(first)})`);

    // Scrolled to its end: the answer is followed while it streams and at its end.
    await app.page.evaluate((s) => { const l = document.querySelector(s); l.scrollTop = l.scrollHeight; }, sel('chat-messages'));
    await ask('Hello');
    const followed = await listState(app);
    assert.ok(atEnd(followed), `the last answer is in view (${JSON.stringify(followed)})`);
    await screenshot('playground-followed');

    // Scrolled up: the next answer does not pull the list back down.
    await app.page.evaluate((s) => {
      const l = document.querySelector(s);
      l.scrollTop = 0;
      l.dispatchEvent(new Event('scroll'));
    }, sel('chat-messages'));
    await ask('Again');
    const kept = await listState(app);
    assert.equal(kept.top, 0, 'the list stays where the user left it');
    assert.ok(kept.height > followed.height, 'the new answer was added below');
  });
});
