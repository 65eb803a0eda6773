import { buildCommandArgs } from '../model/commandArgs';
import { DEFAULT_BINARY_NAME } from '../model/constants';
import { withoutSecrets } from '../model/storage';
import type { ValueModel } from '../model/types';
import { batCommandLine, ps1CommandLine, refuseNul, shCommandLine } from './quoting';
import type { ExportFile, ExportKind } from './types';

const CRLF = '\r\n';
const LF = '\n';
const BYTE_ORDER_MARK = '\uFEFF';
// eslint-disable-next-line no-control-regex
const NON_ASCII = /[^\x00-\x7F]/;

function lines(parts: string[], end: string): string {
  return parts.map((line) => line + end).join('');
}

function batScript(executable: string, args: string[]): string {
  const command = batCommandLine(executable, args);
  // The interpreter reads a batch file in the console's code page; switching it
  // to UTF-8 first lets paths and values beyond ASCII arrive unchanged.
  const codePage = NON_ASCII.test(command) ? ['chcp 65001 >nul'] : [];
  // "!" stays literal even where the registry turns delayed expansion on for every interpreter.
  return lines(['@echo off', 'setlocal DisableDelayedExpansion', ...codePage, 'echo Starting llama.cpp...', command, 'pause'], CRLF);
}

function ps1Script(executable: string, args: string[]): string {
  const text = lines(
    [
      '# llama.cpp PowerShell Launcher',
      'Write-Host "Starting llama.cpp..." -ForegroundColor Cyan',
      `& ${ps1CommandLine(executable, args)}`,
    ],
    CRLF,
  );
  // Windows PowerShell reads a script without a byte-order mark in the ANSI
  // code page; the mark makes it read UTF-8 when the script needs it.
  return NON_ASCII.test(text) ? BYTE_ORDER_MARK + text : text;
}

function shScript(executable: string, args: string[]): string {
  return lines(['#!/bin/bash', '# llama.cpp Bash Launcher', 'echo "Starting llama.cpp..."', shCommandLine(executable, args)], LF);
}

function profile(model: ValueModel, now: Date): string {
  return JSON.stringify(
    {
      binaryPath: model.binaryPath,
      flagValues: withoutSecrets(model.flagValues),
      enabledFlags: model.enabledFlags,
      timestamp: now.toISOString(),
    },
    null,
    2,
  );
}

/** The launcher script of a kind for an executable and its argument list. */
export function launchScript(kind: 'bat' | 'ps1' | 'sh', executable: string, args: string[]): string {
  refuseNul([executable, ...args]);
  if (kind === 'bat') return batScript(executable, args);
  if (kind === 'ps1') return ps1Script(executable, args);
  return shScript(executable, args);
}

/** The file an export of the given kind saves: name, text and the one type filter. */
export function buildExport(kind: ExportKind, model: ValueModel, now: Date): ExportFile {
  let content: string;
  if (kind === 'json') {
    content = profile(model, now);
  } else {
    const args = buildCommandArgs(model.flags, model.flagValues, model.enabledFlags, model.binaryPath);
    const executable = model.binaryPath === '' ? DEFAULT_BINARY_NAME : model.binaryPath;
    content = launchScript(kind, executable, args);
  }
  return {
    fileName: `run_orvane.${kind}`,
    content,
    filters: [{ name: kind.toUpperCase(), extensions: [kind] }],
  };
}
