// A locked keyring is asked to unlock, with the desktop's own prompt: a typed password
// unlocks it and the secret is kept; a dismissed prompt leaves it locked, the call
// answers why, and no second prompt follows in the same run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BridgeError, launch, run, visibleWindows, waitFor, xdotool } from './harness.mjs';

const KEYRING_PASSWORD = 'pw'; // tests/e2e/run.sh unlocks the keyring with it
const LOCKED = 'The keyring stayed locked';

const SECRETS = ['--session', '--print-reply', '--dest=org.freedesktop.secrets'];
const SERVICE = [...SECRETS, '/org/freedesktop/secrets'];

async function defaultKeyring() {
  const { stdout } = await run('dbus-send', [...SERVICE, 'org.freedesktop.Secret.Service.ReadAlias', 'string:default']);
  const collection = stdout.match(/object path "([^"]+)"/)?.[1];
  assert.ok(collection && collection !== '/', `no default keyring: ${stdout}`);
  return collection;
}

async function isLocked(collection) {
  const { stdout } = await run('dbus-send', [...SECRETS, collection, 'org.freedesktop.DBus.Properties.Get',
    'string:org.freedesktop.Secret.Collection', 'string:Locked']);
  return /boolean true/.test(stdout);
}

async function lockKeyring() {
  await run('dbus-send', [...SERVICE, 'org.freedesktop.Secret.Service.Lock', `array:objpath:${await defaultKeyring()}`]);
}

/** Types the password into a prompt that has just appeared. */
async function answerPrompt(known, keys) {
  const prompt = await promptWindow(known);
  await xdotool('windowfocus', '--sync', prompt);
  if (keys === 'password') {
    await xdotool('type', KEYRING_PASSWORD);
    await xdotool('key', 'Return');
  } else {
    await xdotool('key', keys);
  }
}

/**
 * Unlocks the keyring again for the tests that follow: a new run of the program asks
 * anew (the refusal lasted one run), and the password is typed into the prompt.
 */
async function unlockWithNewRun() {
  const collection = await defaultKeyring();
  if (!(await isLocked(collection))) return;
  // The page asks for its secrets at start, and so shows the prompt by itself.
  const known = new Set(await visibleWindows('.'));
  const app = await launch({ name: 'keyring-unlock' });
  try {
    await answerPrompt(known, 'password');
    const read = await app.invoke('plugin:orvane|secret_get', { id: 'api_key' });
    assert.equal(read, 'sk-unlocked');
    assert.equal(await isLocked(collection), false);
  } finally {
    await app.kill();
  }
}

const stored = async (id) =>
  (await run('secret-tool', ['lookup', 'server', 'com.tessaly.orvane', 'user', id], { allowFail: true })).stdout;

/** The keyring's password prompt: a window of gnome-keyring's prompter. */
async function promptWindow(known) {
  return waitFor('the keyring prompt', async () => {
    for (const w of await visibleWindows('.')) {
      if (!known.has(w)) return w;
    }
    return null;
  });
}

test('a locked keyring asks for its password; a dismissed prompt is answered with why, asked again next run', async () => {
  const app = await launch({ name: 'keyring' });
  try {
    await lockKeyring();
    let known = new Set(await visibleWindows('.'));
    const kept = app.invoke('plugin:orvane|secret_set', { id: 'api_key', value: 'sk-unlocked' }).catch((err) => err);
    await answerPrompt(known, 'password');
    assert.equal(await kept, null);

    await lockKeyring();
    known = new Set(await visibleWindows('.'));
    // Its refusal arrives while the test still presses keys: caught at once, checked below.
    const refused = app.invoke('plugin:orvane|secret_get', { id: 'api_key' }).then(() => null, (err) => err);
    await answerPrompt(known, 'Escape');
    const why = await refused;
    assert.ok(why instanceof BridgeError && why.message === LOCKED, `refused with ${why}`);
    // Asked again in the same run: the same answer, without a prompt.
    await assert.rejects(app.invoke('plugin:orvane|secret_set', { id: 'api_key', value: 'x' }),
      (err) => err instanceof BridgeError && err.message === LOCKED);
    assert.deepEqual((await visibleWindows('.')).filter((w) => !known.has(w)), []);
  } finally {
    await app.kill();
    await unlockWithNewRun();
  }
  assert.equal(await stored('api_key'), 'sk-unlocked');
  await run('secret-tool', ['clear', 'server', 'com.tessaly.orvane', 'user', 'api_key'], { allowFail: true });
});
