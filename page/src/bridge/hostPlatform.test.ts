import { afterEach, describe, expect, it, vi } from 'vitest';
import { hostPlatform } from './hostPlatform';

type Global = { orvaneHostInfo?: unknown };

function setHostInfo(info: unknown): void {
  if (info === undefined) delete (globalThis as Global).orvaneHostInfo;
  else (globalThis as Global).orvaneHostInfo = info;
}

afterEach(() => {
  setHostInfo(undefined);
  vi.resetModules();
});

describe('the host kind', () => {
  it.each([
    ['no statement from the shell', undefined, 'windows'],
    ['a POSIX shell', { platform: 'posix' }, 'posix'],
    ['a Windows shell', { platform: 'windows' }, 'windows'],
    ['an unknown kind', { platform: 'linux' }, 'windows'],
    ['a statement that is not an object', 'posix', 'windows'],
    ['null', null, 'windows'],
  ])('%s gives %s', (_label, info, expected) => {
    setHostInfo(info);
    expect(hostPlatform()).toBe(expected);
  });
});

// The names are fixed when the page's modules load, so each case loads them afresh
// after the shell's statement is in place.
async function loadNames(info: unknown) {
  setHostInfo(info);
  vi.resetModules();
  const constants = await import('../model/constants');
  const actions = await import('../features/console/serverActions');
  const preview = await import('../features/commandbar/formatCommandLine');
  const exports = await import('../export/buildExport');
  const { DEFAULT_FLAGS } = await import('../catalogue');
  const nothingChosen = { binaryPath: '', flags: DEFAULT_FLAGS, flagValues: {}, enabledFlags: {} };
  return {
    defaultName: constants.DEFAULT_BINARY_NAME,
    selectBinary: actions.MSG_SELECT_BINARY,
    preview: preview.formatCommandLine('', ['--port', '8080']),
    shLine: exports.buildExport('sh', nothingChosen, new Date(0)).content.split('\n')[3],
  };
}

describe('the program named when no executable is chosen', () => {
  it('is the Linux program on a POSIX host, in the preview, the scripts and the alert', async () => {
    expect(await loadNames({ platform: 'posix' })).toEqual({
      defaultName: 'llama-server',
      selectBinary: 'Please select a llama-server or llama-cli executable binary first.',
      preview: 'llama-server --port 8080',
      shLine: '"llama-server" ',
    });
  });

  it.each([
    ['a Windows host', { platform: 'windows' }],
    ['no host', undefined],
  ])('keeps the Windows names on %s', async (_label, info) => {
    expect(await loadNames(info)).toEqual({
      defaultName: 'llama-server.exe',
      selectBinary: 'Please select a llama-server.exe or llama-cli.exe executable binary first.',
      preview: 'llama-server.exe --port 8080',
      shLine: '"llama-server.exe" ',
    });
  });
});
