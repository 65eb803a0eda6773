// The server commands through the page's wire, with the stand-in server as the child:
// start, output lines reaching a page listener in order, stop with its status event
// before its answer, and the program's end taking the server with it.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launch, standinParams, env, alive, cmdline, procState, waitFor } from './harness.mjs';

const texts = (events, stream) =>
  events.filter((e) => e.name === 'orvane:log' && e.payload.type === stream).map((e) => e.payload.text);

describe('server control through the bridge', () => {
  let app;
  before(async () => {
    app = await launch({ name: 'server' });
    assert.equal(typeof await app.listen('orvane:log'), 'number');
    assert.equal(typeof await app.listen('orvane:status'), 'number');
  });
  after(async () => { await app?.kill(); });

  test('start, output in order, stop with "stopped" before its answer, then not running', async () => {
    assert.equal(await app.invoke('is_running'), false);
    const args = ['--port', '0', '--print-args', 'two words', '', 'quote"d',
      '--emit-stdout', 'alpha\\nbeta\\r\\ngamma\\r\\r\\n\\n', '--emit-stderr', 'warn: on stderr\\n'];
    const started = await app.invoke('start_process', { params: standinParams(args) });
    assert.equal(started.success, true, JSON.stringify(started));
    assert.equal(started.error, null);
    assert.ok(Number.isInteger(started.pid) && started.pid > 0);
    assert.deepEqual(Object.keys(started), ['success', 'pid', 'error']);
    assert.equal(cmdline(started.pid)?.[0], env.standin, 'the pid is the stand-in');
    assert.equal(await app.invoke('is_running'), true);

    const again = await app.invoke('start_process', { params: standinParams(['--port', '0']) });
    assert.deepEqual(again, { success: false, pid: null, error: 'A process is already running. Stop it first.' });

    const wanted = [...[env.standin, ...args].map((a) => `ARG[${a}]\n`),
      'alpha\n', 'beta\n', 'gamma\r\n', '\n'];
    await waitFor('the stand-in\'s stdout lines', async () =>
      texts(await app.events('orvane:log'), 'stdout').length >= wanted.length, { timeout: 30000 });
    await app.waitForEvent('the stand-in to report the model loaded',
      (e) => e.name === 'orvane:log' && e.payload.text === 'main: model loaded\n');
    const seen = await app.events('orvane:log');
    assert.deepEqual(texts(seen, 'stdout'), wanted, 'stdout lines arrive whole and in order');
    const stderr = texts(seen, 'stderr');
    assert.equal(stderr[0], 'warn: on stderr\n');
    assert.ok(stderr.indexOf('main: loading model\n') < stderr.indexOf('main: model loaded\n'));
    // The channel carries payloads as values: their members count, not their order.
    for (const e of seen) assert.deepEqual(Object.keys(e.payload).sort(), ['text', 'type']);

    const stopped = await app.invoke('stop_process');
    assert.deepEqual(stopped, { success: true, error: null, message: 'Process terminated' });
    const log = await app.heard();
    const status = log.findIndex((e) => e.kind === 'event' && e.name === 'orvane:status');
    const answer = log.findIndex((e) => e.kind === 'reply' && JSON.parse(e.text)?.message === 'Process terminated');
    assert.ok(status >= 0, 'a status event was sent');
    assert.deepEqual(log[status].payload, { state: 'stopped', exitCode: 0, pid: started.pid });
    assert.ok(status < answer, 'the "stopped" event arrives before the answer');
    assert.equal(await app.invoke('is_running'), false);
    assert.equal(procState(started.pid), null, 'the stand-in is gone and reaped (no zombie)');
    assert.deepEqual(await app.invoke('stop_process'),
      { success: true, error: null, message: 'No process was running' });
  });

  test('a start that cannot run answers the failure and stays idle', async () => {
    const missing = path.join(app.home, 'no-such-server');
    const r = await app.invoke('start_process', { params: { binaryPath: missing, args: [] } });
    assert.equal(r.success, false);
    assert.equal(r.pid, null);
    assert.ok(typeof r.error === 'string' && r.error.length > 0);
    assert.equal(await app.invoke('is_running'), false);
    const bad = await app.call('start_process', { params: { args: [] } });
    assert.equal(bad.ok, false);
    assert.match(bad.text, /missing field `binaryPath`/);
  });

  test('a server that exits by itself is reported with its exit code', async () => {
    const before = (await app.events('orvane:status')).length;
    const r = await app.invoke('start_process',
      { params: standinParams(['--port', '0', '--exit-after', '300', '3']) });
    assert.equal(r.success, true);
    const ev = await waitFor('the status event of the exit', async () =>
      (await app.events('orvane:status')).slice(before)[0], { timeout: 20000 });
    assert.deepEqual(ev.payload, { state: 'stopped', exitCode: 3, pid: r.pid });
    assert.equal(await app.invoke('is_running'), false);
  });
});

test('closing the window ends the program with 0 and takes the server and its child along', async () => {
  const app = await launch({ name: 'server-close' });
  try {
    const pidFile = path.join(app.home, 'standin-child.pid');
    const r = await app.invoke('start_process', {
      params: standinParams(['--port', '0', '--spawn-child', '--child-pid-file', pidFile]),
    });
    assert.equal(r.success, true, JSON.stringify(r));
    const childPid = Number(await waitFor('the stand-in\'s child', () =>
      fs.existsSync(pidFile) && fs.readFileSync(pidFile, 'utf8').trim()));
    assert.ok(alive(r.pid) && alive(childPid));
    const exit = await app.close();
    assert.deepEqual(exit, { code: 0, signal: null });
    await waitFor('the stand-in and its child to be gone', () => !alive(r.pid) && !alive(childPid),
      { timeout: 10000 });
  } finally {
    await app.kill();
  }
});

test('a SIGTERM to the program ends it with 0 and stops the server first', async () => {
  const app = await launch({ name: 'server-sigterm' });
  try {
    const r = await app.invoke('start_process', { params: standinParams(['--port', '0']) });
    assert.equal(r.success, true, JSON.stringify(r));
    assert.ok(alive(r.pid));
    process.kill(app.pid, 'SIGTERM');
    const exit = await app.waitExit();
    assert.deepEqual(exit, { code: 0, signal: null });
    await waitFor('the stand-in to be gone', () => !alive(r.pid), { timeout: 10000 });
  } finally {
    await app.kill();
  }
});
