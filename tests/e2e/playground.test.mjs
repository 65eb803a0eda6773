// The chat playground in the real window against the stand-in server: a streaming answer
// stays in view while the list is at its end, and scrolling up keeps the user's place;
// answers of 10 MiB are kept to their bound and say so; a stalled answer is left by
// Clear at once; a router is asked for its models.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { freshHome, waitFor, screenshot, openPlayground } from './harness.mjs';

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
    // Slow enough tokens that the answer is seen streaming.
    ({ app, server } = await openPlayground({ home: freshHome('playground'), label: 'playground', standinArgs: ['--token-ms', '120'] }));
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

  /** Sends a prompt and waits until its answer is over: one more answer, and the box takes input again. */
  async function askAndWait(text) {
    const before = (await answers()).length;
    await app.page.fill(sel('chat-input'), text, { force: true });
    await app.page.click(sel('chat-send'), { force: true });
    await app.page.waitForFunction(({ input, answer, n }) => document.querySelectorAll(answer).length > n && !document.querySelector(input).readOnly,
      { input: sel('chat-input'), answer: sel('chat-answer'), n: before }, { timeout: 120000 });
  }
  const answers = () => app.page.evaluate((s) => [...document.querySelectorAll(s)].map((a) => a.textContent), sel('chat-answer'));
  const cutNotices = () => app.page.evaluate((s) => document.querySelectorAll(s).length, sel('chat-cut'));
  async function setStreaming(on) {
    const now = await app.page.evaluate((s) => document.querySelector(s).getAttribute('aria-checked'), sel('chat-stream'));
    if ((now === 'true') !== on) await app.page.click(sel('chat-stream'), { force: true });
  }

  test('keeps only the start of a 10 MiB answer, streamed or whole, and of a 10 MiB error, saying so', async () => {
    for (const stream of [true, false]) {
      await app.page.click(sel('chat-clear'), { force: true });
      await setStreaming(stream);
      await askAndWait('standin: --answer-bytes 10485760 --piece-bytes 4096');
      const [answer] = await answers();
      assert.equal(answer.length, 1000000, `the ${stream ? 'streamed' : 'whole'} answer is cut at its bound`);
      assert.ok(answer.startsWith('The quick brown fox jumps'), answer.slice(0, 40));
      assert.equal(await cutNotices(), 1, 'the cut is said under the answer');
      // Its blocks take their height as they are drawn: the list still ends at the notice.
      const list = await listState(app);
      assert.ok(atEnd(list), `the end of the answer is in view (${JSON.stringify(list)})`);
      await screenshot(`playground-cut-${stream ? 'streamed' : 'whole'}`);
    }
    await app.page.click(sel('chat-clear'), { force: true });
    await askAndWait('standin: --error-bytes 10485760');
    const [error] = await answers();
    assert.match(error, /^Error connecting to server: Server returned HTTP 500: Internal Server Error — The quick brown fox/);
    assert.ok(error.endsWith('…') && error.length < 700, `the server's message is quoted cut (${error.length} characters)`);
  });

  test('an answer that stops half-way is left at once by Clear', async () => {
    await app.page.click(sel('chat-clear'), { force: true });
    await setStreaming(true);
    await app.page.fill(sel('chat-input'), 'standin: --stall-after 1 --piece-bytes 9', { force: true });
    await app.page.click(sel('chat-send'), { force: true });
    await waitFor('the first piece', async () => (await answers())[0] === 'The quick', { timeout: 60000 });
    assert.equal(await app.page.evaluate((s) => document.querySelector(s).readOnly, sel('chat-input')), true, 'still generating');
    await app.page.click(sel('chat-clear'), { force: true });
    const state = await app.page.evaluate((s) => ({ input: document.querySelector(s.input).readOnly, answers: document.querySelectorAll(s.answer).length }), {
      input: sel('chat-input'),
      answer: sel('chat-answer'),
    });
    assert.deepEqual(state, { input: false, answers: 0 }, 'Clear ends the answer in the same turn');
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

describe('the chat playground with a router (--models-dir)', () => {
  let app;
  let server;

  before(async () => {
    const home = freshHome('playground-router');
    const models = path.join(home, 'router-models');
    fs.mkdirSync(models, { recursive: true });
    for (const name of ['qwen3-8b.gguf', 'tiny.gguf']) fs.writeFileSync(path.join(models, name), '');
    // The router serves the folder; the model chosen in the header (switched off) is one of its files.
    ({ app, server } = await openPlayground({
      home,
      label: 'playground-router',
      standinArgs: ['--models-dir', models],
      values: { models_dir: models, model: `${models}/tiny.gguf` },
      enabled: { models_dir: true },
    }));
  });
  after(async () => {
    await app?.kill();
    server?.kill('SIGKILL');
  });

  test('names the chosen model the router serves, where "default" would be refused', async () => {
    await app.page.fill(sel('chat-input'), 'Hello', { force: true });
    await app.page.click(sel('chat-send'), { force: true });
    await waitFor('the answer', () => app.page.evaluate((s) => document.querySelector(s)?.textContent ?? null, sel('chat-timing')), { timeout: 60000 });
    const shown = await app.page.evaluate((s) => ({
      answers: [...document.querySelectorAll(s.answer)].map((a) => a.textContent),
      model: document.querySelector(s.model)?.textContent,
    }), { answer: sel('chat-answer'), model: sel('chat-model') });
    assert.deepEqual(shown, { answers: ['Hello from the stand-in server.'], model: 'Model:tiny' });
  });
});
