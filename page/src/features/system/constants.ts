/** Period of the system information poll. */
export const SYSTEM_INFO_POLL_MS = 2500;
/** The value the GPU tuning gives n_gpu_layers. */
export const GPU_AUTO_LAYERS = 99;
