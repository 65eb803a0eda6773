// The two secrets live in the system's secret store: kept across restarts, removed by
// the empty value, and never written in clear text into the program's files.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launch, freshHome, BridgeError } from './harness.mjs';

function filesHolding(dir, needle) {
  const found = [];
  const walk = (d) => {
    for (const entry of fs.readdirSync(d, { withFileTypes: true })) {
      const p = path.join(d, entry.name);
      if (entry.isDirectory()) walk(p);
      else if (entry.isFile() && fs.readFileSync(p).includes(needle)) found.push(p);
    }
  };
  walk(dir);
  return found;
}

test('a secret set in one run is returned in the next and removed by the empty value', async () => {
  const home = freshHome('secrets');
  const apiKey = `sk-e2e-${Date.now()}-ünï`;
  const hfToken = `hf_e2e_${Math.random().toString(36).slice(2)}`;

  const first = await launch({ home, name: 'secrets-1' });
  try {
    assert.equal(await first.invoke('plugin:orvane|secret_set', { id: 'api_key', value: apiKey }), null);
    assert.equal(await first.invoke('plugin:orvane|secret_set', { id: 'hf_token', value: hfToken }), null);
    assert.equal(await first.invoke('plugin:orvane|secret_get', { id: 'api_key' }), apiKey);
    await assert.rejects(first.invoke('plugin:orvane|secret_set', { id: 'password', value: 'x' }),
      BridgeError, 'an id other than the two is refused');
    await assert.rejects(first.invoke('plugin:orvane|secret_get', { id: 'API_KEY' }), BridgeError);
    assert.deepEqual(await first.close(), { code: 0, signal: null });
  } finally {
    await first.kill();
  }

  const second = await launch({ home, name: 'secrets-2' });
  try {
    assert.equal(await second.invoke('plugin:orvane|secret_get', { id: 'api_key' }), apiKey);
    assert.equal(await second.invoke('plugin:orvane|secret_get', { id: 'hf_token' }), hfToken);
    assert.equal(await second.invoke('plugin:orvane|secret_set', { id: 'hf_token', value: '' }), null);
    assert.equal(await second.invoke('plugin:orvane|secret_get', { id: 'hf_token' }), null);
    assert.equal(await second.invoke('plugin:orvane|secret_get', { id: 'api_key' }), apiKey,
      'removing one leaves the other');
    assert.deepEqual(await second.close(), { code: 0, signal: null });
  } finally {
    await second.kill();
  }

  // Neither value is in any file of the program's home (profile, settings, caches).
  assert.deepEqual(filesHolding(home, apiKey), []);
  assert.deepEqual(filesHolding(home, hfToken), []);
});
