import type { FlagDefinition, FlagValue } from '../catalogue';
import type { EnabledFlags, FlagList, FlagValues } from './types';

/**
 * A chosen executable whose file name holds "cli" is the command-line program.
 * Only the last path component counts: a server under /home/clint/ stays a server.
 */
export function isCliBinary(binaryPath: string): boolean {
  const fileName = binaryPath.slice(Math.max(binaryPath.lastIndexOf('/'), binaryPath.lastIndexOf('\\')) + 1);
  return fileName.toLowerCase().includes('cli');
}

/**
 * Whether a switch's value turns it on: true, and for Flash Attention also the
 * "on" its choice list stored before an imported help made it a bare switch.
 */
export function switchValueIsOn(def: FlagDefinition, value: FlagValue | null | undefined): boolean {
  return value === true || (def.id === 'flash_attn' && value === 'on');
}

/** A value as one command-line text: texts unchanged, numbers in their shortest round-trip form. */
export function valueText(value: FlagValue): string {
  return typeof value === 'string' ? value : String(value);
}

/**
 * The server's argument list for the current choices. Only long options are
 * written, in list order; nothing is quoted here, each text is one argument.
 */
export function buildCommandArgs(flags: FlagList, flagValues: FlagValues, enabledFlags: EnabledFlags, binaryPath: string): string[] {
  const cli = isCliBinary(binaryPath);
  const args: string[] = [];
  for (const def of flags) {
    if (enabledFlags[def.id] !== true) continue;
    if (cli && def.isServerOnly === true) continue;
    const value: FlagValue | null | undefined = Object.prototype.hasOwnProperty.call(flagValues, def.id)
      ? flagValues[def.id]
      : def.defaultValue;

    if (def.id === 'flash_attn' && def.type !== 'boolean') {
      if (value === true || value === 'on') args.push(def.flag, 'on');
      else if (value === 'off' || value === 'auto') args.push(def.flag, value);
      continue;
    }
    if (def.type === 'boolean') {
      // An older build's bare -fa switch (read from its --help) is written alone.
      if (switchValueIsOn(def, value)) args.push(def.flag);
      continue;
    }
    if (value === undefined || value === null || value === '') continue;
    args.push(def.flag, valueText(value));
  }
  return args;
}
