import type { BinaryAsset, ModelAsset, ScanResult } from '../../bridge';
import { isolatedText } from '../../lib/bidi';

/** The last segment of a path, after its last "/" or "\". */
export function lastSegment(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return path.slice(cut + 1);
}

/**
 * The header's executable choices: the scan's binaries in their order, with the
 * chosen path put first when no binary has exactly that path.
 */
export function binaryChoices(assets: ScanResult | null, binaryPath: string): BinaryAsset[] {
  const found = assets?.binaries ?? [];
  if (binaryPath === '' || found.some((b) => b.path === binaryPath)) return [...found];
  const custom: BinaryAsset = {
    name: lastSegment(binaryPath) || 'Custom Binary',
    path: binaryPath,
    type: binaryPath.toLowerCase().includes('server') ? 'server' : 'cli',
  };
  return [custom, ...found];
}

/**
 * The header's model choices: the scan's models in their order (never its
 * projectors or adapters), with the model path put first when no model has
 * exactly that path.
 */
export function modelChoices(assets: ScanResult | null, modelPath: string): ModelAsset[] {
  const found = assets?.models ?? [];
  if (modelPath === '' || found.some((m) => m.path === modelPath)) return [...found];
  const custom: ModelAsset = { name: lastSegment(modelPath) || 'Custom Model', path: modelPath, sizeGB: 0, folder: '' };
  return [custom, ...found];
}

/** The text of one binary entry: name (isolated, as a name from the disk), " (", type, ")". */
export function binaryLabel(b: BinaryAsset): string {
  return `${isolatedText(b.name)} (${b.type})`;
}

/** The text of one model entry: the name (isolated) and a blank, then "(" size "GB)" when the size is above 0. */
export function modelLabel(m: ModelAsset): string {
  const name = isolatedText(m.name);
  return m.sizeGB > 0 ? `${name} (${m.sizeGB}GB)` : `${name} `;
}
