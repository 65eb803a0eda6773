// A payload far over the 1 MiB bound never reaches the window's thread: the page's bridge
// refuses it in the host's words, and a message no call within the bound can make is
// refused inside the page whoever sends it, so the host goes on answering.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from './harness.mjs';

test('a payload of 100 MiB is refused inside the page, and the host answers on', async () => {
  const app = await launch({ name: 'channelbound' });
  try {
    await app.bridge();
    // Straight onto the channel, as no code of the page's does.
    const raw = await app.page.evaluate(() => {
      try {
        window.qt.webChannelTransport.send('x'.repeat(100 * 2 ** 20));
        return 'sent';
      } catch (error) {
        return error.message;
      }
    });
    assert.equal(raw, 'A message to the host larger than any call of the page\'s was refused before it was sent.');
    // A call through a channel of its own (the harness's), made in the page: refused as it is sent.
    const call = await app.page.evaluate(() => {
      try {
        window.__e2e.host.invoke(990000001, 'is_running', JSON.stringify({ pad: 'x'.repeat(100 * 2 ** 20) }));
        return 'sent';
      } catch (error) {
        return error.message;
      }
    });
    assert.match(call, /refused before it was sent/);
    // Just over the bound: the host's own refusal.
    const over = await app.call('extract_help', { binaryPath: 'x'.repeat(2 ** 20) });
    assert.deepEqual(over, { ok: false, text: 'Command extract_help refused: its payload is larger than 1 MiB' });
    assert.equal(await app.invoke('is_running', {}), false);
  } finally {
    await app.kill();
  }
});
