export { DownloaderModal } from './DownloaderModal';
export type { DownloaderModalProps } from './DownloaderModal';
export { CURATED_MODELS, searchCurated } from './curatedModels';
export type { CuratedModel } from './curatedModels';
