import { deepFreeze } from './deepFreeze';
import type { FlagCategory } from './types';

export const CATEGORIES: readonly FlagCategory[] = deepFreeze([
  { id: 'model', label: 'Model & Weights', iconName: 'Box', desc: 'GGUF models, Hugging Face repos, LoRA adapters, and control vectors' },
  { id: 'gpu', label: 'GPU & Hardware', iconName: 'Cpu', desc: 'GPU offloading layers, split mode, VRAM allocation, Flash Attention, mlock' },
  { id: 'context', label: 'Context & Batching', iconName: 'Layers', desc: 'Context window size, batching, KV cache quantization, and RoPE scaling' },
  { id: 'server', label: 'Server & Network', iconName: 'Globe', desc: 'Host, port, parallel slots, API keys, SSL certificates, and endpoints' },
  { id: 'sampling', label: 'Sampling & Output', iconName: 'Sliders', desc: 'Temperature, Top-P, Min-P, penalties, Mirostat, and sampler chains' },
  { id: 'multimodal', label: 'Vision & Multimodal', iconName: 'Image', desc: 'CLIP and vision projectors (LLaVA, Qwen2-VL, MiniCPM)' },
  { id: 'speculative', label: 'Speculative Decoding', iconName: 'Zap', desc: 'Draft models and acceleration parameters' },
  { id: 'embeddings', label: 'Embeddings & Rerank', iconName: 'Binary', desc: 'Vector embeddings, reranking models, and pooling options' },
  { id: 'templates', label: 'Templates & Grammar', iconName: 'FileCode', desc: 'Jinja chat templates, JSON schema constraints, and BNF grammars' },
  { id: 'performance', label: 'Threads & Concurrency', iconName: 'Activity', desc: 'CPU threads, micro-batches, thread affinity, and NUMA tuning' },
  { id: 'logging', label: 'Logging & Metrics', iconName: 'Terminal', desc: 'Log levels, JSON output, Prometheus metrics, and tensor checks' },
  { id: 'custom', label: 'Custom & Discovered', iconName: 'PlusCircle', desc: 'Manually added or dynamically parsed flags from --help' },
]);
