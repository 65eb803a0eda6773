import { deepFreeze } from './deepFreeze';
import type { FlagValue, Preset } from './types';

function preset(id: string, name: string, description: string, values: Record<string, FlagValue>): Preset {
  const enabledFlags: Record<string, true> = {};
  for (const key of Object.keys(values)) enabledFlags[key] = true;
  return { id, name, description, values, enabledFlags };
}

/** The ready-made configurations of the Presets menu; the first one is a first run's model. */
export const PRESETS: readonly [Preset, ...Preset[]] = deepFreeze<[Preset, ...Preset[]]>([
  preset(
    'max-gpu',
    'Max GPU Speed (CUDA / Vulkan / Metal)',
    'Offload all layers to GPU, enable Flash Attention 2, continuous batching, and 8k context.',
    {
      n_gpu_layers: 99,
      flash_attn: 'on',
      cont_batching: true,
      ctx_size: 8192,
      batch_size: 2048,
      ubatch_size: 512,
      host: '127.0.0.1',
      port: 8080,
      parallel: 1,
      temp: 0.7,
      min_p: 0.05,
    },
  ),
  preset(
    'low-vram',
    'Low VRAM / Shared Memory Mode',
    'Quantize KV cache to Q4_0, partial GPU offload, disable unnecessary memory allocations.',
    {
      n_gpu_layers: 32,
      flash_attn: 'on',
      cache_type_k: 'q4_0',
      cache_type_v: 'q4_0',
      ctx_size: 4096,
      batch_size: 512,
      ubatch_size: 256,
      host: '127.0.0.1',
      port: 8080,
      parallel: 1,
    },
  ),
  preset(
    'openai-server',
    'OpenAI API Compatible Server (LAN)',
    'Exposes port 8080 on 0.0.0.0 for LAN clients, multi-slot concurrency, Prometheus metrics, and alias.',
    {
      host: '0.0.0.0',
      port: 8080,
      parallel: 4,
      alias: 'gpt-4o',
      metrics: true,
      slots_endpoint: true,
      props_endpoint: true,
      cont_batching: true,
      n_gpu_layers: 99,
      flash_attn: 'on',
      ctx_size: 16384,
    },
  ),
  preset(
    'embeddings-server',
    'Vector Embeddings & Reranking Node',
    'Optimized server for document embedding generation and RAG retrieval pipelines.',
    { embedding: true, pooling: 'mean', n_gpu_layers: 99, ctx_size: 2048, batch_size: 2048, host: '127.0.0.1', port: 8080 },
  ),
]);
