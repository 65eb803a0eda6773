import { unknownKind } from '../catalogue';
import type { FlagDefinition, FlagValue } from '../catalogue';

// Values belong to ids, not to records: when an import (or a newer catalogue) gives an
// option another kind, the value stored for its id stays as it was. These rules read
// such a value as the option's present kind, for the command line and the editor alike.

/** Texts that a switch reads as on or off: the choices of "<0|1>", "[on|off]" and "<true|false>". */
const ON_WORDS = ['on', '1', 'true'];
const OFF_WORDS = ['off', '0', 'false'];

function asSwitch(value: FlagValue): boolean | undefined {
  if (typeof value === 'boolean') return value;
  const word = String(value).toLowerCase();
  if (ON_WORDS.includes(word)) return true;
  if (OFF_WORDS.includes(word)) return false;
  return undefined;
}

const NUMBER_TEXT = /^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?\s*$/;

/**
 * A switch's value on a number option: on is the option's default (the server's
 * setting when switched on), off is 0 (what llama.cpp's sizes and counts take as
 * "disabled", `--cache-ram 0`). A number text reads as its number; any other text
 * ("auto" for `--n-gpu-layers`) is written as it stands.
 */
function asNumber(def: FlagDefinition, value: FlagValue): FlagValue | undefined {
  if (typeof value === 'number') return value;
  if (typeof value === 'boolean') {
    if (!value) return 0;
    return typeof def.defaultValue === 'number' ? def.defaultValue : undefined;
  }
  return NUMBER_TEXT.test(value) ? Number(value) : value;
}

/**
 * One of the option's choices: the value itself, or the choice it stands for (a
 * switch's true as "1" or "on", false as "0" or "off"); none when it matches no
 * choice, such as a choice the server no longer offers. A record without choices
 * takes any value.
 */
function asChoice(def: FlagDefinition, value: FlagValue): FlagValue | undefined {
  const options = def.options ?? [];
  if (options.length === 0) return value;
  if (typeof value === 'boolean') {
    const words = value ? ON_WORDS : OFF_WORDS;
    return options.find((option) => words.includes(option.toLowerCase()));
  }
  const text = String(value);
  return options.find((option) => option === text) ?? options.find((option) => option.toLowerCase() === text.toLowerCase());
}

/**
 * A stored value (or default) as the option's kind reads it; undefined when it
 * gives nothing to write. A switch reads true or false; a number a number (or
 * the text typed); a choice one of its entries; text kinds take the value as it
 * stands.
 */
export function valueForKind(def: FlagDefinition, value: FlagValue | null | undefined): FlagValue | undefined {
  if (value === undefined || value === null || value === '') return undefined;
  switch (def.type) {
    case 'boolean':
    case 'paired':
      return asSwitch(value);
    case 'number':
      return asNumber(def, value);
    case 'enum':
      return asChoice(def, value);
    case 'string':
    case 'file':
    case 'directory':
      return value;
    default:
      return unknownKind(def.type);
  }
}

/**
 * The value that switching an option on stores, when it needs one: a bare switch
 * that is not on becomes true, and a paired one without a form chosen takes the
 * form it is named after. Other kinds keep what they hold (a value is typed or
 * chosen in their editors).
 */
export function valueOnSwitchOn(def: FlagDefinition, shown: FlagValue | undefined): FlagValue | undefined {
  const read = valueForKind(def, shown);
  switch (def.type) {
    case 'boolean':
      return read === true ? undefined : true;
    case 'paired':
      return read === undefined ? true : undefined;
    case 'number':
    case 'enum':
    case 'string':
    case 'file':
    case 'directory':
      return undefined;
    default:
      return unknownKind(def.type);
  }
}
