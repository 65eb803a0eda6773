import type { FlagDefinition } from '../../catalogue';

/**
 * The live list with imported records merged in by exact long flag: an
 * imported record takes the place of the record with its flag, new flags
 * follow at the end in their imported order, and records of the current list
 * that share a flag end up as one (the later one at the earlier one's place).
 */
export function mergeImportedFlags(
  current: readonly FlagDefinition[],
  imported: readonly FlagDefinition[],
): FlagDefinition[] {
  const byFlag = new Map<string, FlagDefinition>();
  for (const record of current) byFlag.set(record.flag, record);
  for (const record of imported) byFlag.set(record.flag, record);
  return [...byFlag.values()];
}
