export { ChatPlayground } from './ChatPlayground';
export type { ChatPlaygroundProps } from './ChatPlayground';
export { clientEndpoint, CHAT_PATH, HEALTH_PATH } from './endpoint';
