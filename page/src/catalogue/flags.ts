import { deepFreeze } from './deepFreeze';
import type { FileFilter, FlagDefinition } from './types';

const GGUF_MODELS: FileFilter[] = [{ name: 'GGUF Models', extensions: ['gguf'] }];
const CACHE_TYPES = ['f16', 'q8_0', 'q4_0', 'q4_1', 'iq4_nl', 'q5_0', 'q5_1', 'bf16', 'f32'];

/** The built-in options, in the order of the editor's cards and of the command line. */
export const DEFAULT_FLAGS: readonly FlagDefinition[] = deepFreeze<FlagDefinition[]>([
  // ---- model ----
  {
    id: 'model', flag: '--model', short: '-m', name: 'Model File (GGUF)', category: 'model', type: 'file',
    quickAction: true, fileFilters: GGUF_MODELS,
    description: 'Path of the GGUF model file to load.',
    detailedHelp: 'The quantized model weights in GGUF format. This is the main input of the server; leave it off only when the model comes from a URL or a Hugging Face repository.',
  },
  {
    id: 'model_url', flag: '--model-url', short: '-mu', name: 'Model Direct URL', category: 'model', type: 'string',
    description: 'Download the model from a direct HTTP(S) address.',
    detailedHelp: 'The server fetches the GGUF file from this address and caches it locally before loading it. Useful when the file is not on disk yet.',
  },
  {
    id: 'hf_repo', flag: '--hf-repo', short: '-hf', name: 'Hugging Face Repo', category: 'model', type: 'string',
    description: 'Hugging Face repository to fetch the model from (user/model[:quant]).',
    detailedHelp: 'Names a repository such as "user/model-GGUF"; a ":Q4_K_M" suffix picks the quantization. The download is cached and reused on later starts.',
  },
  {
    id: 'hf_file', flag: '--hf-file', short: '-hff', name: 'Hugging Face File', category: 'model', type: 'string',
    description: 'File name inside the Hugging Face repository.',
    detailedHelp: 'Chooses one GGUF file of the repository given with the repo option, overriding the quantization picked from the repo name.',
  },
  {
    id: 'hf_token', flag: '--hf-token', short: '-hft', name: 'Hugging Face Token', category: 'model', type: 'string',
    description: 'Access token for gated or private Hugging Face repositories.',
  },
  {
    id: 'alias', flag: '--alias', short: '-a', name: 'Model Alias', category: 'model', type: 'string',
    isServerOnly: true,
    description: 'Model name reported by the API instead of the file name.',
    detailedHelp: 'Clients see this name in /v1/models and in responses. Set it to what your tools expect, for example "gpt-4o".',
  },
  {
    id: 'lora', flag: '--lora', name: 'LoRA Adapter File', category: 'model', type: 'file',
    fileFilters: [{ name: 'GGUF LoRA', extensions: ['gguf'] }],
    description: 'Apply a LoRA adapter at full strength.',
  },
  {
    id: 'lora_scaled', flag: '--lora-scaled', name: 'Scaled LoRA Adapter', category: 'model', type: 'string',
    description: 'LoRA adapters with custom scales, as FNAME:SCALE (several joined by commas).',
  },
  {
    id: 'control_vector', flag: '--control-vector', name: 'Control Vector File', category: 'model', type: 'file',
    description: 'Add a control vector to steer the model.',
  },
  {
    id: 'control_vector_scaled', flag: '--control-vector-scaled', name: 'Control Vector Scaled', category: 'model', type: 'string',
    description: 'Control vectors with custom scales, as FNAME:SCALE (several joined by commas).',
  },
  // ---- gpu ----
  {
    id: 'n_gpu_layers', flag: '--n-gpu-layers', short: '-ngl', name: 'GPU Layers Offload', category: 'gpu', type: 'number',
    defaultValue: 99, min: 0, max: 250, unit: 'layers', quickAction: true,
    description: 'Number of model layers stored in VRAM.',
    detailedHelp: 'A high number such as 99 offloads every layer to the GPU for the best speed. Lower it when the model does not fit in video memory; 0 runs on the CPU only.',
  },
  {
    id: 'n_gpu_layers_draft', flag: '--n-gpu-layers-draft', short: '-ngld', name: 'Draft GPU Layers', category: 'gpu', type: 'number',
    defaultValue: 99, min: 0, max: 250, unit: 'layers', isServerOnly: true,
    description: 'Number of draft model layers stored in VRAM.',
  },
  {
    id: 'split_mode', flag: '--split-mode', short: '-sm', name: 'Multi-GPU Split Mode', category: 'gpu', type: 'enum',
    defaultValue: 'layer', options: ['layer', 'row', 'none', 'tensor'],
    description: 'How the model is split across several GPUs.',
  },
  {
    id: 'tensor_split', flag: '--tensor-split', short: '-ts', name: 'Tensor Split Fractions', category: 'gpu', type: 'string',
    description: 'Share of the model per GPU, for example "3,1".',
  },
  {
    id: 'main_gpu', flag: '--main-gpu', short: '-mg', name: 'Main GPU Index', category: 'gpu', type: 'number',
    defaultValue: 0, min: 0, max: 16,
    description: 'GPU used for the whole model or for intermediate results.',
  },
  {
    id: 'flash_attn', flag: '--flash-attn', short: '-fa', name: 'Flash Attention', category: 'gpu', type: 'enum',
    defaultValue: 'on', options: ['on', 'off', 'auto'], quickAction: true,
    description: 'Use Flash Attention kernels (on, off or auto).',
    detailedHelp: 'Flash Attention lowers memory use and speeds up long contexts on supported GPUs. It is also needed for a quantized V cache.',
  },
  {
    id: 'no_kv_offload', flag: '--no-kv-offload', offFlag: '--kv-offload', short: '-nkvo', name: 'Disable KV Offload', category: 'gpu', type: 'paired',
    defaultValue: true,
    description: 'Keep the KV cache in system RAM instead of VRAM (--kv-offload keeps it on the GPU).',
  },
  {
    id: 'no_mmap', flag: '--no-mmap', offFlag: '--mmap', name: 'Disable Memory Map (no-mmap)', category: 'gpu', type: 'paired',
    defaultValue: true,
    description: 'Read the whole model into memory instead of mapping the file (--mmap maps it).',
    detailedHelp: 'Loading takes longer, but pages of the model cannot be evicted later. Helps on slow or network drives and when mapping causes stalls.',
  },
  {
    id: 'mlock', flag: '--mlock', name: 'Lock Model in RAM (mlock)', category: 'gpu', type: 'boolean',
    defaultValue: false,
    description: 'Keep the model in RAM and stop the system from swapping it out.',
  },
  {
    id: 'numa', flag: '--numa', name: 'NUMA Strategy', category: 'gpu', type: 'enum',
    options: ['distribute', 'isolate', 'numactl'],
    description: 'Thread and memory placement on NUMA machines; leave it off for none.',
  },
  // ---- context ----
  {
    id: 'ctx_size', flag: '--ctx-size', short: '-c', name: 'Context Size (Tokens)', category: 'context', type: 'number',
    defaultValue: 8192, min: 0, max: 131072, step: 512, unit: 'tokens', quickAction: true,
    description: 'Size of the prompt context in tokens (0 takes the model\'s own).',
    detailedHelp: 'The context is shared by all parallel slots. Larger contexts need more memory for the KV cache.',
  },
  {
    id: 'batch_size', flag: '--batch-size', short: '-b', name: 'Logical Batch Size', category: 'context', type: 'number',
    defaultValue: 2048, min: 16, max: 8192, step: 128, unit: 'tokens',
    description: 'Maximum number of tokens processed in one logical batch.',
    detailedHelp: 'Larger batches speed up prompt processing at the cost of memory. It should be at least the micro-batch size.',
  },
  {
    id: 'ubatch_size', flag: '--ubatch-size', short: '-ub', name: 'Physical Micro-Batch Size', category: 'context', type: 'number',
    defaultValue: 512, min: 16, max: 4096, step: 64, unit: 'tokens',
    description: 'Maximum number of tokens sent to the device in one step.',
  },
  {
    id: 'cont_batching', flag: '--cont-batching', offFlag: '--no-cont-batching', short: '-cb', name: 'Continuous Batching', category: 'context', type: 'paired',
    defaultValue: true, isServerOnly: true, quickAction: true,
    description: 'Batch requests of several clients together as they arrive.',
  },
  {
    id: 'cache_type_k', flag: '--cache-type-k', short: '-ctk', name: 'KV Cache Type (K)', category: 'context', type: 'enum',
    defaultValue: 'f16', options: CACHE_TYPES,
    description: 'Data type of the K half of the KV cache.',
  },
  {
    id: 'cache_type_v', flag: '--cache-type-v', short: '-ctv', name: 'KV Cache Type (V)', category: 'context', type: 'enum',
    defaultValue: 'f16', options: CACHE_TYPES,
    description: 'Data type of the V half of the KV cache.',
  },
  {
    id: 'defrag_thold', flag: '--defrag-thold', name: 'KV Defrag Threshold', category: 'context', type: 'number',
    defaultValue: 0.1, min: 0, max: 1, step: 0.05,
    description: 'Fragmentation above which the KV cache is defragmented.',
  },
  {
    id: 'rope_scaling', flag: '--rope-scaling', name: 'RoPE Scaling Method', category: 'context', type: 'enum',
    defaultValue: 'none', options: ['none', 'linear', 'yarn'],
    description: 'How positions are scaled to stretch the context.',
  },
  {
    id: 'rope_scale', flag: '--rope-scale', name: 'RoPE Linear Scale', category: 'context', type: 'number',
    min: 0.1, max: 16, step: 0.1,
    description: 'Context scaling factor; the context grows by this factor.',
  },
  {
    id: 'rope_freq_base', flag: '--rope-freq-base', name: 'RoPE Base Frequency', category: 'context', type: 'number',
    min: 0, max: 10000000, unit: 'Hz',
    description: 'RoPE base frequency used for NTK-aware scaling.',
  },
  {
    id: 'rope_freq_scale', flag: '--rope-freq-scale', name: 'RoPE Frequency Scale', category: 'context', type: 'number',
    min: 0, max: 10, step: 0.05,
    description: 'RoPE frequency scaling factor; stretches the context by its inverse.',
  },
  {
    id: 'yarn_orig_ctx', flag: '--yarn-orig-ctx', name: 'YaRN Original Context', category: 'context', type: 'number',
    min: 512, max: 131072,
    description: 'Context size the model was originally trained with.',
  },
  {
    id: 'yarn_ext_factor', flag: '--yarn-ext-factor', name: 'YaRN Extrapolation Factor', category: 'context', type: 'number',
    defaultValue: -1, step: 0.1,
    description: 'YaRN extrapolation mix factor (-1 takes the model\'s value).',
  },
  {
    id: 'yarn_attn_factor', flag: '--yarn-attn-factor', name: 'YaRN Attention Scale', category: 'context', type: 'number',
    defaultValue: 1, step: 0.1,
    description: 'YaRN scale applied to the attention magnitude.',
  },
  // ---- server ----
  {
    id: 'host', flag: '--host', name: 'Server Host / Bind IP', category: 'server', type: 'string',
    defaultValue: '127.0.0.1', isServerOnly: true, quickAction: true,
    description: 'Address the HTTP server listens on (0.0.0.0 for the whole network).',
  },
  {
    id: 'port', flag: '--port', name: 'Server Port', category: 'server', type: 'number',
    defaultValue: 8080, min: 1, max: 65535, isServerOnly: true, quickAction: true,
    description: 'TCP port of the HTTP server.',
  },
  {
    id: 'api_key', flag: '--api-key', name: 'API Key (Auth)', category: 'server', type: 'string',
    isServerOnly: true,
    description: 'Key that clients must send as a bearer token.',
  },
  {
    id: 'api_key_file', flag: '--api-key-file', name: 'API Key File', category: 'server', type: 'file',
    isServerOnly: true,
    description: 'File holding the accepted API keys, one per line.',
  },
  {
    id: 'parallel', flag: '--parallel', short: '-np', name: 'Parallel Slots (Concurrency)', category: 'server', type: 'number',
    defaultValue: 1, min: 1, max: 64, isServerOnly: true, quickAction: true,
    description: 'Number of requests served at the same time.',
    detailedHelp: 'Each slot gets an equal share of the context size, so raise the context together with the slots. More slots raise throughput for several clients.',
  },
  {
    id: 'timeout', flag: '--timeout', name: 'HTTP Timeout', category: 'server', type: 'number',
    defaultValue: 600, min: 10, max: 3600, unit: 'sec', isServerOnly: true,
    description: 'Read and write timeout of HTTP connections.',
  },
  {
    id: 'threads_http', flag: '--threads-http', name: 'HTTP Worker Threads', category: 'server', type: 'number',
    defaultValue: 4, min: 1, max: 32, isServerOnly: true,
    description: 'Threads that handle HTTP requests.',
  },
  {
    id: 'webui_path', flag: '--path', name: 'Static Web UI Path', category: 'server', type: 'directory',
    isServerOnly: true,
    description: 'Folder of static files served in place of the built-in web UI.',
  },
  {
    id: 'no_webui', flag: '--no-webui', offFlag: '--webui', name: 'Disable Web UI', category: 'server', type: 'paired',
    defaultValue: true, isServerOnly: true,
    description: 'Serve the API only, without the built-in web UI (--webui serves it).',
  },
  {
    id: 'metrics', flag: '--metrics', name: 'Prometheus Metrics', category: 'server', type: 'boolean',
    defaultValue: true, isServerOnly: true,
    description: 'Expose Prometheus-compatible metrics at /metrics.',
  },
  {
    id: 'slots_endpoint', flag: '--slots', offFlag: '--no-slots', name: 'Slots Monitor Endpoint', category: 'server', type: 'paired',
    defaultValue: true, isServerOnly: true,
    description: 'Expose the state of the slots at /slots.',
  },
  {
    id: 'props_endpoint', flag: '--props', name: 'Props Endpoint', category: 'server', type: 'boolean',
    defaultValue: true, isServerOnly: true,
    description: 'Allow changing global properties through POST /props.',
  },
  {
    id: 'ssl_key_file', flag: '--ssl-key-file', name: 'SSL Key File', category: 'server', type: 'file',
    isServerOnly: true,
    description: 'PEM private key for serving HTTPS.',
  },
  {
    id: 'ssl_cert_file', flag: '--ssl-cert-file', name: 'SSL Cert File', category: 'server', type: 'file',
    isServerOnly: true,
    description: 'PEM certificate for serving HTTPS.',
  },
  {
    id: 'models_dir', flag: '--models-dir', name: 'Models Directory (Router Mode)', category: 'server', type: 'directory',
    isServerOnly: true, quickAction: true,
    description: 'Folder of models that the server can load on request.',
    detailedHelp: 'In router mode the server lists every model of this folder and loads the one a request names. Use it instead of a single model file.',
  },
  {
    id: 'models_max', flag: '--models-max', name: 'Max Router Models in Memory', category: 'server', type: 'number',
    defaultValue: 4, min: 1, max: 32, isServerOnly: true,
    description: 'How many router models stay loaded at once.',
  },
  {
    id: 'jinja', flag: '--jinja', offFlag: '--no-jinja', name: 'Jinja2 Chat Templates & Function Calling', category: 'server', type: 'paired',
    defaultValue: true, isServerOnly: true, quickAction: true,
    description: 'Use the model\'s Jinja chat template, needed for tool calls.',
  },
  {
    id: 'cache_ram', flag: '--cache-ram', short: '-cram', name: 'Host-RAM Prompt Caching', category: 'context', type: 'number',
    defaultValue: 8192, min: -1, max: 65536, unit: 'MiB', isServerOnly: true,
    description: 'Most system RAM for processed prompts kept for reuse (-1 no limit, 0 off).',
    detailedHelp: 'Prompts already processed are cached in host memory so that a repeated prefix is not computed again. Costs RAM and saves time on long shared prompts; 0 turns the cache off.',
  },
  // ---- sampling ----
  {
    id: 'temp', flag: '--temp', name: 'Temperature', category: 'sampling', type: 'number',
    defaultValue: 0.7, min: 0, max: 2, step: 0.05, quickAction: true,
    description: 'Randomness of sampling; lower is more focused.',
  },
  {
    id: 'top_p', flag: '--top-p', name: 'Top-P (Nucleus)', category: 'sampling', type: 'number',
    defaultValue: 0.95, min: 0, max: 1, step: 0.01,
    description: 'Sample only from the tokens that make up this probability mass.',
  },
  {
    id: 'top_k', flag: '--top-k', name: 'Top-K', category: 'sampling', type: 'number',
    defaultValue: 40, min: 0, max: 200,
    description: 'Sample only from the K most likely tokens (0 turns it off).',
  },
  {
    id: 'min_p', flag: '--min-p', name: 'Min-P Sampling', category: 'sampling', type: 'number',
    defaultValue: 0.05, min: 0, max: 1, step: 0.01,
    description: 'Drop tokens less likely than this share of the best token.',
  },
  {
    id: 'typical', flag: '--typical', name: 'Locally Typical Sampling', category: 'sampling', type: 'number',
    defaultValue: 1, min: 0, max: 1, step: 0.05,
    description: 'Locally typical sampling parameter (1 turns it off).',
  },
  {
    id: 'repeat_penalty', flag: '--repeat-penalty', name: 'Repetition Penalty', category: 'sampling', type: 'number',
    defaultValue: 1.05, min: 0, max: 2, step: 0.05,
    description: 'Penalty for repeating recent tokens (1 turns it off).',
  },
  {
    id: 'repeat_last_n', flag: '--repeat-last-n', name: 'Repeat Last N Tokens', category: 'sampling', type: 'number',
    defaultValue: 64, min: -1, max: 2048, unit: 'tokens',
    description: 'How many recent tokens the penalties look at (-1 for the whole context).',
  },
  {
    id: 'presence_penalty', flag: '--presence-penalty', name: 'Presence Penalty', category: 'sampling', type: 'number',
    defaultValue: 0, min: -2, max: 2, step: 0.1,
    description: 'Penalty for tokens that have appeared at all.',
  },
  {
    id: 'frequency_penalty', flag: '--frequency-penalty', name: 'Frequency Penalty', category: 'sampling', type: 'number',
    defaultValue: 0, min: -2, max: 2, step: 0.1,
    description: 'Penalty growing with how often a token has appeared.',
  },
  {
    id: 'dynatemp_range', flag: '--dynatemp-range', name: 'Dynamic Temperature Range', category: 'sampling', type: 'number',
    defaultValue: 0, min: 0, max: 2, step: 0.1,
    description: 'Range around the temperature for dynamic temperature (0 turns it off).',
  },
  {
    id: 'dynatemp_exp', flag: '--dynatemp-exp', name: 'Dynamic Temp Exponent', category: 'sampling', type: 'number',
    defaultValue: 1, min: 0.1, max: 5, step: 0.1,
    description: 'Exponent of the dynamic temperature curve.',
  },
  {
    id: 'mirostat', flag: '--mirostat', name: 'Mirostat Algorithm', category: 'sampling', type: 'enum',
    defaultValue: '0', options: ['0', '1', '2'],
    description: 'Mirostat sampling: 0 off, 1 Mirostat, 2 Mirostat 2.0.',
  },
  {
    id: 'mirostat_lr', flag: '--mirostat-lr', name: 'Mirostat Learning Rate (eta)', category: 'sampling', type: 'number',
    defaultValue: 0.1, min: 0.01, max: 1, step: 0.01,
    description: 'How fast Mirostat reacts to feedback.',
  },
  {
    id: 'mirostat_ent', flag: '--mirostat-ent', name: 'Mirostat Target Entropy (tau)', category: 'sampling', type: 'number',
    defaultValue: 5, min: 1, max: 10, step: 0.1,
    description: 'Target entropy of Mirostat; lower is more coherent.',
  },
  {
    id: 'seed', flag: '--seed', short: '-s', name: 'RNG Seed', category: 'sampling', type: 'number',
    defaultValue: -1,
    description: 'Random seed for sampling (-1 picks a random one).',
  },
  {
    id: 'n_predict', flag: '--n-predict', short: '-n', name: 'Max Tokens to Predict', category: 'sampling', type: 'number',
    defaultValue: -1, min: -2, max: 32768, unit: 'tokens',
    description: 'Most tokens generated per request (-1 unlimited, -2 until the context is full).',
  },
  {
    id: 'ignore_eos', flag: '--ignore-eos', name: 'Ignore EOS Token', category: 'sampling', type: 'boolean',
    defaultValue: false,
    description: 'Keep generating past the end-of-stream token.',
  },
  {
    id: 'samplers', flag: '--samplers', name: 'Sampler Sequence Order', category: 'sampling', type: 'string',
    defaultValue: 'top_k;typ_p;top_p;min_p;temp',
    description: 'Order of the samplers, separated by semicolons.',
  },
  // ---- multimodal ----
  {
    id: 'mmproj', flag: '--mmproj', name: 'Multimodal Projector (Vision/CLIP)', category: 'multimodal', type: 'file',
    isServerOnly: true, quickAction: true, fileFilters: [{ name: 'Projector GGUF', extensions: ['gguf'] }],
    description: 'Projector file that gives the model vision input.',
  },
  // ---- speculative ----
  {
    id: 'model_draft', flag: '--model-draft', short: '-md', name: 'Draft Model (GGUF)', category: 'speculative', type: 'file',
    isServerOnly: true, quickAction: true, fileFilters: GGUF_MODELS,
    description: 'Small model that drafts tokens for speculative decoding.',
  },
  {
    id: 'draft_p_min', flag: '--draft-p-min', name: 'Draft Acceptance Threshold', category: 'speculative', type: 'number',
    defaultValue: 0.9, min: 0, max: 1, step: 0.05, isServerOnly: true,
    description: 'Least probability a drafted token needs to be kept.',
  },
  // ---- embeddings ----
  {
    id: 'embedding', flag: '--embedding', name: 'Enable Embeddings Mode', category: 'embeddings', type: 'boolean',
    defaultValue: false, isServerOnly: true, quickAction: true,
    description: 'Serve the embeddings endpoint only.',
  },
  {
    id: 'reranking', flag: '--reranking', name: 'Enable Reranking Mode', category: 'embeddings', type: 'boolean',
    defaultValue: false, isServerOnly: true, quickAction: true,
    description: 'Serve the reranking endpoint.',
  },
  {
    id: 'pooling', flag: '--pooling', name: 'Embedding Pooling Type', category: 'embeddings', type: 'enum',
    defaultValue: 'none', options: ['none', 'mean', 'cls', 'last', 'rank'], isServerOnly: true,
    description: 'How token embeddings are pooled into one vector.',
  },
  // ---- templates ----
  {
    id: 'chat_template', flag: '--chat-template', name: 'Chat Template (Jinja/Name)', category: 'templates', type: 'string',
    description: 'Built-in template name or Jinja text that formats the chat.',
  },
  {
    id: 'chat_template_file', flag: '--chat-template-file', name: 'Chat Template File', category: 'templates', type: 'file',
    description: 'File holding a Jinja chat template.',
  },
  {
    id: 'grammar', flag: '--grammar', name: 'BNF Grammar String', category: 'templates', type: 'string',
    description: 'GBNF grammar that constrains the output.',
  },
  {
    id: 'grammar_file', flag: '--grammar-file', name: 'BNF Grammar File', category: 'templates', type: 'file',
    description: 'File holding a GBNF grammar.',
  },
  {
    id: 'json_schema', flag: '--json-schema', name: 'JSON Schema Constraint', category: 'templates', type: 'string',
    description: 'JSON schema that the output must follow.',
  },
  // ---- performance ----
  {
    id: 'threads', flag: '--threads', short: '-t', name: 'Generation Threads', category: 'performance', type: 'number',
    defaultValue: 8, min: 1, max: 128, quickAction: true,
    description: 'CPU threads used during generation.',
  },
  {
    id: 'threads_batch', flag: '--threads-batch', short: '-tb', name: 'Batch Processing Threads', category: 'performance', type: 'number',
    defaultValue: 8, min: 1, max: 128,
    description: 'CPU threads used for prompt and batch processing.',
  },
  {
    id: 'cpu_mask', flag: '--cpu-mask', short: '-C', name: 'CPU Affinity Mask', category: 'performance', type: 'string',
    description: 'Hexadecimal mask of the CPUs threads may run on.',
  },
  {
    id: 'cpu_range', flag: '--cpu-range', short: '-Cr', name: 'CPU Affinity Range', category: 'performance', type: 'string',
    description: 'Range of CPUs threads may run on, for example "0-7".',
  },
  {
    id: 'cpu_strict', flag: '--cpu-strict', name: 'Strict CPU Placement', category: 'performance', type: 'enum',
    defaultValue: '0', options: ['0', '1'],
    description: 'Pin each thread to its CPU (1) or let the system place it (0).',
  },
  {
    id: 'poll', flag: '--poll', name: 'Thread Polling Level', category: 'performance', type: 'number',
    defaultValue: 0, min: 0, max: 100,
    description: 'How busily idle threads wait for work (0 sleeps).',
  },
  // ---- logging ----
  {
    id: 'verbose', flag: '--verbose', short: '-v', name: 'Verbose Logging', category: 'logging', type: 'boolean',
    defaultValue: false,
    description: 'Log everything, including debug messages.',
  },
  {
    id: 'log_file', flag: '--log-file', name: 'Log Output File', category: 'logging', type: 'file',
    description: 'Also write the log to this file.',
  },
  {
    id: 'perf', flag: '--perf', offFlag: '--no-perf', name: 'Performance Profiling Counters', category: 'logging', type: 'paired',
    defaultValue: true, isServerOnly: true,
    description: 'Report internal timing counters (--no-perf keeps them off).',
  },
  {
    id: 'check_tensors', flag: '--check-tensors', name: 'Check Tensor Integrity', category: 'logging', type: 'boolean',
    defaultValue: false,
    description: 'Check the model\'s tensors for invalid values while loading.',
  },
  {
    id: 'warmup', flag: '--warmup', offFlag: '--no-warmup', name: 'Warmup Iteration', category: 'logging', type: 'paired',
    defaultValue: true, isServerOnly: true,
    description: 'Run an empty pass at start so the first request is fast (--no-warmup skips it).',
  },
  {
    id: 'override_kv', flag: '--override-kv', name: 'Override Model KV Attribute', category: 'logging', type: 'string',
    description: 'Override a model metadata key, as KEY=TYPE:VALUE.',
  },
]);
