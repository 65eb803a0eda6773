// Start-up without a usable display (over SSH without X forwarding, say): the program ends
// with its own start-up failure, one line on standard error and exit code 101, not Qt's abort.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { env, freshHome, LEAST_BOUND_MS } from './harness.mjs';

/** A display number no X server here answers on. */
function unusedDisplay() {
  for (let n = 4000; n < 5000; n += 1) {
    if (!fs.existsSync(`/tmp/.X11-unix/X${n}`) && !fs.existsSync(`/tmp/.X${n}-lock`)) return `:${n}`;
  }
  throw new Error('no unused display number');
}

function startWithout(display) {
  const home = freshHome('nodisplay');
  const childEnv = { ...process.env, HOME: home, XDG_DATA_HOME: path.join(home, '.local', 'share'),
    XDG_CONFIG_HOME: path.join(home, '.config'), XDG_CACHE_HOME: path.join(home, '.cache') };
  delete childEnv.DISPLAY;
  delete childEnv.WAYLAND_DISPLAY;
  delete childEnv.QT_QPA_PLATFORM;
  if (display !== undefined) childEnv.DISPLAY = display;
  return new Promise((resolve, reject) => {
    const child = spawn(env.program, [], { env: childEnv, cwd: home, stdio: ['ignore', 'pipe', 'pipe'] });
    fs.appendFileSync(path.join(env.tmp, 'pids'), `${child.pid}\n`);
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (d) => { stdout += d; });
    child.stderr.on('data', (d) => { stderr += d; });
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`the program did not end without a display: ${stderr}`));
    }, LEAST_BOUND_MS);
    child.on('close', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, stdout, stderr });
    });
  });
}

test('with no display, or one nobody answers on, start-up fails with one line and exit code 101', async () => {
  const unused = unusedDisplay();
  for (const [display, named] of [[undefined, ''], [unused, ` ${unused}`]]) {
    const ended = await startWithout(display);
    assert.deepEqual({ code: ended.code, signal: ended.signal }, { code: 101, signal: null }, ended.stderr);
    assert.equal(ended.stdout, '');
    assert.equal(ended.stderr,
      `Failed to setup app: the window system cannot be reached: could not connect to display${named}\n`);
  }
});
