export { apiBridge, hasDesktopHost, LOG_EVENT, STATUS_EVENT } from './apiBridge';
export { errorText } from './transport';
export { NO_BACKEND_ERROR } from './noHost';
export { hostStoredSettings, settingsFitOneCall } from './storedSettings';
export { PAYLOAD_SIZE_LIMIT } from './payloadLimit';
export { rewriteFilters } from './filters';
export type * from './types';
export { hostPlatform } from './hostPlatform';
export type { HostPlatform } from './hostPlatform';
