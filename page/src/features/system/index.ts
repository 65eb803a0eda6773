// The machine's figures: the system information poll, and the one-time tuning
// of the GPU options from its first answer.
export { createSystemInfoStore, useSystemInfo, useSystemInfoValue } from './useSystemInfo';
export type { SystemInfoStore } from './useSystemInfo';
export { gpuTunedEnabled, gpuTunedValues, namesRealGpu } from './gpuTuning';
export { GPU_AUTO_LAYERS, SYSTEM_INFO_POLL_MS } from './constants';
