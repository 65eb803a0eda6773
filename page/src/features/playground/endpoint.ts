import { DEFAULT_SERVER_HOST } from '../../model/constants';

/** The address clients use for the server: "http://host:port", the listen-everywhere host read as the local one. */
export function clientEndpoint(serverHost: string, serverPort: number): string {
  const host = serverHost === '' || serverHost === '0.0.0.0' ? DEFAULT_SERVER_HOST : serverHost;
  return `http://${host}:${serverPort}`;
}

export const CHAT_PATH = '/v1/chat/completions';
export const HEALTH_PATH = '/health';
export const MODELS_PATH = '/v1/models';
