import type { ScanResult } from '../../bridge';

export type VaultTab = 'models' | 'binaries' | 'projectors' | 'loras';

export const VAULT_TABS: readonly VaultTab[] = ['models', 'binaries', 'projectors', 'loras'];

/** True when nothing but Unicode white space is in the text. */
export function isBlank(text: string): boolean {
  return /^\p{White_Space}*$/u.test(text);
}

/** With a non-blank filter, the entries whose name or path, lower-cased, holds the lower-cased filter. */
export function filterAssets<T extends { name: string; path: string }>(list: readonly T[], filter: string): readonly T[] {
  if (isBlank(filter)) return list;
  const needle = filter.toLowerCase();
  return list.filter((entry) => entry.name.toLowerCase().includes(needle) || entry.path.toLowerCase().includes(needle));
}

/** The count of every list of the answer, unfiltered; 0 before the first answer. */
export function totalAssets(assets: ScanResult | null): number {
  if (!assets) return 0;
  return VAULT_TABS.reduce((sum, tab) => sum + (assets[tab]?.length ?? 0), 0);
}
