import { FLAG_TYPES, deepFreeze } from '../catalogue';
import type { FileFilter, FlagDefinition } from '../catalogue';

type Fields = Record<string, unknown>;

function isObject(value: unknown): value is Fields {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

const isText = (v: unknown): v is string => typeof v === 'string';
const isNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const optional = (v: unknown, test: (x: unknown) => boolean): boolean => v === undefined || test(v);
const isTextList = (v: unknown): v is string[] => Array.isArray(v) && v.every(isText);

const isLongFlag = (v: unknown): v is string => isText(v) && v.startsWith('--') && v.length > 2;

function isFileFilter(value: unknown): value is FileFilter {
  return isObject(value) && isText(value.name) && isTextList(value.extensions);
}

/**
 * Reads one stored option record; null when it is not a usable definition.
 * A missing description reads as the empty text.
 */
function readFlagDefinition(value: unknown): FlagDefinition | null {
  if (!isObject(value)) return null;
  const v = value;
  const ok =
    isText(v.id) &&
    v.id !== '' &&
    isText(v.flag) &&
    v.flag.startsWith('-') &&
    isText(v.name) &&
    isText(v.category) &&
    isText(v.type) &&
    (FLAG_TYPES as readonly string[]).includes(v.type) &&
    (v.type === 'paired' ? isLongFlag(v.offFlag) && v.offFlag !== v.flag : v.offFlag === undefined) &&
    optional(v.short, isText) &&
    optional(v.defaultValue, (d) => isText(d) || isNumber(d) || typeof d === 'boolean') &&
    optional(v.min, isNumber) &&
    optional(v.max, isNumber) &&
    optional(v.step, isNumber) &&
    optional(v.unit, isText) &&
    optional(v.options, isTextList) &&
    optional(v.isServerOnly, (b) => typeof b === 'boolean') &&
    optional(v.quickAction, (b) => typeof b === 'boolean') &&
    optional(v.fileFilters, (f) => Array.isArray(f) && f.every(isFileFilter)) &&
    optional(v.description, isText) &&
    optional(v.detailedHelp, isText);
  if (!ok) return null;
  return { ...(v as unknown as FlagDefinition), description: (v.description as string | undefined) ?? '' };
}

/** A stored live option list, or null when any record is unusable or two share an id. */
export function readFlagList(value: unknown): readonly FlagDefinition[] | null {
  if (!Array.isArray(value)) return null;
  const seen = new Set<string>();
  const list: FlagDefinition[] = [];
  for (const item of value) {
    const def = readFlagDefinition(item);
    if (def === null || seen.has(def.id)) return null;
    seen.add(def.id);
    list.push(def);
  }
  return deepFreeze(list);
}
