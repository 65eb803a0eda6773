import { createPageStore } from '../../lib/pageStore';
import type { VaultTab } from './filterAssets';

/** The vault's tab and filter, kept while the page lives so it reopens as it was left. */
export const vaultTabStore = createPageStore<VaultTab>('models');
export const vaultFilterStore = createPageStore('');
