// What the program's children get and keep: a server holds its three standard streams and
// none of the window's descriptors (profile files, sockets, shared memory), and a program
// killed outright leaves no server behind.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { launch, standinParams, alive, waitFor } from './harness.mjs';

test('a started server holds only descriptors 0, 1 and 2', async () => {
  const app = await launch({ name: 'children-fds' });
  try {
    // A server that opens nothing of its own: whatever it holds was handed to it.
    const r = await app.invoke('start_process', { params: { binaryPath: '/bin/sleep', args: ['600'], cwd: null } });
    assert.equal(r.success, true, JSON.stringify(r));
    // Once it runs `sleep` it is past exec; the kernel names the new program a moment before
    // it closes the close-on-exec descriptors, so give that moment. One handed on stays.
    await waitFor('the server to run', () => fs.readlinkSync(`/proc/${r.pid}/exe`).endsWith('sleep'));
    const fds = () => fs.readdirSync(`/proc/${r.pid}/fd`).map(Number).sort((a, b) => a - b);
    await waitFor('only the standard streams', () => fds().join() === '0,1,2').catch(() => undefined);
    const held = fds();
    const named = held.map((fd) => `${fd}->${fs.readlinkSync(`/proc/${r.pid}/fd/${fd}`)}`).join(' ');
    assert.deepEqual(held, [0, 1, 2], `descriptors: ${named}`);
    await app.invoke('stop_process');
  } finally {
    await app.kill();
  }
});

test('kill -9 of the program leaves no server running', async () => {
  const app = await launch({ name: 'children-kill' });
  let server = 0;
  try {
    const r = await app.invoke('start_process', { params: standinParams(['--port', '0']) });
    assert.equal(r.success, true, JSON.stringify(r));
    server = r.pid;
    assert.ok(alive(server));
    process.kill(app.pid, 'SIGKILL');  // the program alone: the server has a group of its own
    await app.waitExit();
    // A hang detector, not a timing bound: the kernel ends it as soon as the program dies.
    await waitFor('the server to be gone', () => !alive(server), { timeout: 20000 });
  } finally {
    await app.kill();
    if (server && alive(server)) process.kill(server, 'SIGKILL');
  }
});
