export { useAssets } from './useAssets';
export type { AssetsApi } from './useAssets';
export { AssetVaultModal } from './AssetVaultModal';
export type { AssetVaultModalProps } from './AssetVaultModal';
export { VramFitBadge } from './VramFitBadge';
export type { VramFitBadgeProps } from './VramFitBadge';
export { vramFit } from './vramFit';
export type { VramFit, VramFitTone } from './vramFit';
export { VRAM_OVERHEAD_FACTOR, VRAM_FIT_RATIO } from './constants';
