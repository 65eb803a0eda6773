import { deepFreeze } from './deepFreeze';
import type { FlagType } from './types';

// What earlier catalogues held that this one no longer does. A stored option list
// (and the values stored for its ids) is read through these tables, so that what a
// user stored under an earlier catalogue starts today's server too.

/** A built-in option of an earlier catalogue that no llama.cpp build of today takes. */
export interface RetiredFlag {
  readonly id: string;
  readonly flag: string;
}

export const RETIRED_FLAGS: readonly RetiredFlag[] = deepFreeze([
  { id: 'lora_base', flag: '--lora-base' },
  { id: 'gpu_reserve_mb_main', flag: '--gpu-reserve-mb-main' },
  { id: 'gpu_reserve_mb_alt', flag: '--gpu-reserve-mb-alt' },
  { id: 'image', flag: '--image' },
  { id: 'ctx_size_draft', flag: '--ctx-size-draft' },
  { id: 'draft_max', flag: '--draft-max' },
  { id: 'draft_min', flag: '--draft-min' },
  { id: 'system_prompt', flag: '--system-prompt' },
  { id: 'log_json', flag: '--log-json' },
]);

/** How an option is written: its kind, with its choices or its opposite form. */
export interface OptionKind {
  readonly type: FlagType;
  readonly options?: readonly string[];
  readonly offFlag?: string;
}

const SWITCH: OptionKind = { type: 'boolean' };

/**
 * The kinds that built-in options had in earlier catalogues. A stored built-in of
 * such a kind is an earlier catalogue's record; a stored kind found neither here
 * nor in today's catalogue is one that a help import gave it.
 */
export const EARLIER_KINDS: Readonly<Record<string, readonly OptionKind[]>> = deepFreeze({
  cpu_strict: [SWITCH],
  cache_ram: [SWITCH],
  numa: [{ type: 'enum', options: ['none', 'distribute', 'isolate', 'numactl'] }],
  split_mode: [{ type: 'enum', options: ['layer', 'row', 'none'] }],
  no_kv_offload: [SWITCH],
  no_mmap: [SWITCH],
  cont_batching: [SWITCH],
  no_webui: [SWITCH],
  slots_endpoint: [SWITCH],
  jinja: [SWITCH],
  perf: [SWITCH],
  warmup: [SWITCH],
});
