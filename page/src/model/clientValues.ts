import { DEFAULT_SERVER_HOST, DEFAULT_SERVER_PORT } from './constants';
import type { FlagValues } from './types';

export function serverHost(flagValues: FlagValues): string {
  const host = flagValues.host;
  return typeof host === 'string' && host !== '' ? host : DEFAULT_SERVER_HOST;
}

/** The port read as a leading decimal integer (blanks and a sign allowed); 8080 when unreadable or 0. */
export function serverPort(flagValues: FlagValues): number {
  const raw = flagValues.port;
  const port = raw === undefined ? Number.NaN : Number.parseInt(String(raw), 10);
  return Number.isNaN(port) || port === 0 ? DEFAULT_SERVER_PORT : port;
}

export function apiKey(flagValues: FlagValues): string {
  const key = flagValues.api_key;
  return key === undefined || key === '' ? '' : String(key);
}

export function activeModelPath(flagValues: FlagValues): string {
  const model = flagValues.model;
  return model === undefined || model === '' ? '' : String(model);
}

/** The file name of a model path (after its last "/" or "\"); null when there is no path. */
export function activeModelName(modelPath: string): string | null {
  if (modelPath === '') return null;
  const cut = Math.max(modelPath.lastIndexOf('/'), modelPath.lastIndexOf('\\'));
  return modelPath.slice(cut + 1);
}

export interface ClientValues {
  serverHost: string;
  serverPort: number;
  apiKey: string;
  activeModelPath: string;
  activeModelName: string | null;
}

export function clientValues(flagValues: FlagValues): ClientValues {
  const modelPath = activeModelPath(flagValues);
  return {
    serverHost: serverHost(flagValues),
    serverPort: serverPort(flagValues),
    apiKey: apiKey(flagValues),
    activeModelPath: modelPath,
    activeModelName: activeModelName(modelPath),
  };
}
