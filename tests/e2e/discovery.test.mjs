// Discovery through the page's wire in the real window: the asset scan of a real tree,
// the --help run of the stand-in server, the machine's figures, and the refusals of
// calls with wrong arguments.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch, freshHome, env, run } from './harness.mjs';

const GIB = 1073741824;

/** A file of `size` bytes that takes no room on disk (a hole), so sizes in GB stay cheap. */
function sparseFile(file, size) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  const fd = fs.openSync(file, 'w');
  try { fs.ftruncateSync(fd, size); } finally { fs.closeSync(fd); }
}

function program(file, mode = 0o755) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, '#!/bin/sh\necho "should never run"\n', { mode });
  fs.chmodSync(file, mode);
}

const byPath = (a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0);

describe('discovery commands through the bridge', () => {
  let app;
  let tree;
  let pathDir;

  before(async () => {
    const base = fs.mkdtempSync(path.join(env.tmp, 'discovery-'));
    tree = path.join(base, 'tree');
    sparseFile(path.join(tree, 'models', 'foo-7b.Q4_K_M.gguf'), 5368710); // 0.005 GB rounds up
    sparseFile(path.join(tree, 'models', 'big', 'bar-13b.gguf'), GIB);
    sparseFile(path.join(tree, 'models', 'mmproj-x.gguf'), 4096);
    sparseFile(path.join(tree, 'models', 'lora-y.gguf'), 4096);
    fs.writeFileSync(path.join(tree, 'models', 'readme.txt'), 'not a model');
    program(path.join(tree, 'bin', 'llama-server'));
    program(path.join(tree, 'cuda', 'llama-cli'));
    // Without an execute bit a file of that name is not a program.
    program(path.join(tree, 'plain', 'llama-server'), 0o644);
    // A folder on PATH holding one of the probed names, outside every walked root.
    pathDir = path.join(base, 'on-path');
    program(path.join(pathDir, 'llama-bench'));

    // A fresh home: its well-known subfolders do not exist, and the current directory
    // (the home itself) holds nothing to find.
    const home = freshHome('discovery');
    const fakeBin = path.join(home, 'fake-bin');
    app = await launch({
      home,
      name: 'discovery',
      extraEnv: { PATH: `${pathDir}:${fakeBin}:${process.env.PATH}` },
    });
  });
  after(async () => { await app?.kill(); });

  test('scan_assets answers the four lists of a real tree', async () => {
    // The same root three ways (plain, trailing slash, and a folder inside it) and a
    // folder that does not exist: every file is listed once, and the missing one is
    // passed over.
    const r = await app.call('scan_assets', {
      customSearchDirs: [tree, `${tree}/`, path.join(tree, 'models'), path.join(tree, 'missing')],
    }, { timeout: 120000 });
    assert.equal(r.ok, true, r.text);
    const scan = JSON.parse(r.text);
    assert.deepEqual(Object.keys(scan), ['binaries', 'models', 'projectors', 'loras']);

    // A program under a path naming "cuda" comes first; then the PATH hit before the
    // walk hit.
    assert.deepEqual(scan.binaries, [
      { name: 'llama-cli', path: path.join(tree, 'cuda', 'llama-cli'), type: 'cli' },
      { name: 'llama-bench', path: path.join(pathDir, 'llama-bench'), type: 'cli', fromPath: true },
      { name: 'llama-server', path: path.join(tree, 'bin', 'llama-server'), type: 'server' },
    ]);
    assert.deepEqual(scan.binaries.map((b) => Object.keys(b)),
      [['name', 'path', 'type'], ['name', 'path', 'type', 'fromPath'], ['name', 'path', 'type']]);
    assert.ok(!r.text.includes('"fromPath":null') && !r.text.includes('"fromPath":false'),
      'a walk hit leaves fromPath out');

    const models = path.join(tree, 'models');
    // Walk order among files of one root follows the file system: compare by path.
    assert.deepEqual([...scan.models].sort(byPath), [
      { name: 'bar-13b.gguf', path: path.join(models, 'big', 'bar-13b.gguf'), sizeGB: 1, folder: path.join(models, 'big') },
      { name: 'foo-7b.Q4_K_M.gguf', path: path.join(models, 'foo-7b.Q4_K_M.gguf'), sizeGB: 0.01, folder: models },
    ]);
    assert.deepEqual(scan.projectors,
      [{ name: 'mmproj-x.gguf', path: path.join(models, 'mmproj-x.gguf'), sizeGB: 0, folder: models }]);
    assert.deepEqual(scan.loras,
      [{ name: 'lora-y.gguf', path: path.join(models, 'lora-y.gguf'), sizeGB: 0, folder: models }]);
    for (const m of [...scan.models, ...scan.projectors, ...scan.loras]) {
      assert.deepEqual(Object.keys(m), ['name', 'path', 'sizeGB', 'folder']);
    }
  });

  test('scan_assets with no folders of its own finds only the PATH hit', async () => {
    const scan = await app.invoke('scan_assets', { customSearchDirs: [] }, { timeout: 120000 });
    assert.deepEqual(scan, {
      binaries: [{ name: 'llama-bench', path: path.join(pathDir, 'llama-bench'), type: 'cli', fromPath: true }],
      models: [],
      projectors: [],
      loras: [],
    });
  });

  test('extract_help answers the stand-in\'s option list, output before success', async () => {
    const own = await run(env.standin, ['--help']);
    assert.ok(own.stdout.length > 1000, 'the stand-in prints its option list');
    const r = await app.call('extract_help', { binaryPath: env.standin }, { timeout: 60000 });
    assert.equal(r.ok, true, r.text);
    assert.ok(r.text.startsWith('{"output":'), r.text.slice(0, 40));
    assert.ok(r.text.endsWith(',"success":true}'), r.text.slice(-40));
    assert.deepEqual(JSON.parse(r.text), { output: own.stdout + own.stderr, success: true });
  });

  test('extract_help refuses a blank path and reports a missing program', async () => {
    for (const blank of ['', '   ', '\t\u3000\n']) {
      const r = await app.call('extract_help', { binaryPath: blank });
      assert.deepEqual(r, { ok: true, text: '{"error":"No binary path provided","success":false}' },
        `for ${JSON.stringify(blank)}`);
    }
    const missing = path.join(env.tmp, 'no-such-dir', 'llama-server');
    const r = await app.call('extract_help', { binaryPath: missing });
    assert.deepEqual(r, { ok: true, text: '{"error":"No such file or directory (os error 2)","success":false}' });
  });

  test('get_system_info answers the machine\'s figures', async () => {
    const r = await app.call('get_system_info', {}, { timeout: 60000 });
    assert.equal(r.ok, true, r.text);
    assert.ok(!/\s/.test(r.text.replace(/"(?:[^"\\]|\\.)*"/g, '')), 'compact JSON text');
    const info = JSON.parse(r.text);
    assert.deepEqual(Object.keys(info), ['totalMemGB', 'freeMemGB', 'usedMemGB', 'cpuModel', 'cpuCores', 'gpus']);

    assert.ok(Number.isInteger(info.cpuCores) && info.cpuCores >= 1, `cpuCores ${info.cpuCores}`);
    assert.equal(info.cpuCores, os.cpus().length, 'the online processor count');
    assert.equal(typeof info.cpuModel, 'string');
    assert.equal(info.cpuModel, info.cpuModel.trim());

    const memTotalKiB = Number(fs.readFileSync('/proc/meminfo', 'utf8').match(/^MemTotal:\s+(\d+) kB/m)[1]);
    assert.ok(info.totalMemGB > 0);
    assert.equal(info.totalMemGB, Math.round((memTotalKiB * 1024) / GIB * 10) / 10);
    assert.ok(info.freeMemGB >= 0 && info.freeMemGB <= info.totalMemGB, `freeMemGB ${info.freeMemGB}`);
    // One reading: used is total minus available, each figure rounded to a tenth.
    assert.ok(Math.abs(info.totalMemGB - info.freeMemGB - info.usedMemGB) <= 0.15 + 1e-9,
      JSON.stringify(info));

    assert.ok(Array.isArray(info.gpus));
    for (const gpu of info.gpus) {
      assert.deepEqual(Object.keys(gpu), ['name', 'vramGB', 'usedVramGB', 'freeVramGB', 'gpuUtilPercent']);
      assert.equal(typeof gpu.name, 'string');
    }
  });

  test('a call with a wrong argument is refused with the argument error', async () => {
    const head = (key, command) => `invalid args \`${key}\` for command \`${command}\`: `;
    const cases = [
      ['scan_assets', {}, `${head('customSearchDirs', 'scan_assets')}command scan_assets missing required key customSearchDirs`],
      ['scan_assets', { customSearchDirs: 'models' },
        `${head('customSearchDirs', 'scan_assets')}invalid type: string "models", expected a sequence`],
      ['scan_assets', { customSearchDirs: [tree, 7] },
        `${head('customSearchDirs', 'scan_assets')}invalid type: integer \`7\`, expected a string`],
      ['extract_help', {}, `${head('binaryPath', 'extract_help')}command extract_help missing required key binaryPath`],
      ['extract_help', { binaryPath: null }, `${head('binaryPath', 'extract_help')}invalid type: null, expected a string`],
    ];
    for (const [name, payload, text] of cases) {
      assert.deepEqual(await app.call(name, payload), { ok: false, text }, `${name} ${JSON.stringify(payload)}`);
    }
  });
});
