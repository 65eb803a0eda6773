import { unknownKind } from '../catalogue';
import type { FlagDefinition, FlagValue } from '../catalogue';
import { valueForKind } from './kindValues';
import type { EnabledFlags, FlagList, FlagValues } from './types';

/**
 * A chosen executable whose file name holds "cli" is the command-line program.
 * Only the last path component counts: a server under /home/clint/ stays a server.
 */
export function isCliBinary(binaryPath: string): boolean {
  const fileName = binaryPath.slice(Math.max(binaryPath.lastIndexOf('/'), binaryPath.lastIndexOf('\\')) + 1);
  return fileName.toLowerCase().includes('cli');
}

/** A value as one command-line text: texts unchanged, numbers in their shortest round-trip form. */
export function valueText(value: FlagValue): string {
  return typeof value === 'string' ? value : String(value);
}

/** The entry of `flagValues` for the option's id when there is one (whatever it holds), else its default. */
function storedOrDefault(def: FlagDefinition, flagValues: FlagValues): FlagValue | null | undefined {
  return Object.prototype.hasOwnProperty.call(flagValues, def.id) ? flagValues[def.id] : def.defaultValue;
}

/** What one switched-on option writes, read by its kind (see `valueForKind`). */
export function optionArgs(def: FlagDefinition, flagValues: FlagValues): string[] {
  const value = valueForKind(def, storedOrDefault(def, flagValues));
  switch (def.type) {
    case 'boolean':
      return value === true ? [def.flag] : [];
    case 'paired':
      if (value === true) return [def.flag];
      return value === false && def.offFlag !== undefined ? [def.offFlag] : [];
    case 'number':
    case 'enum':
    case 'string':
    case 'file':
    case 'directory':
      return value === undefined ? [] : [def.flag, valueText(value)];
    default:
      return unknownKind(def.type);
  }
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
    args.push(...optionArgs(def, flagValues));
  }
  return args;
}
