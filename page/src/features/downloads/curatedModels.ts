/** One recommended model of the downloads dialog. */
export interface CuratedModel {
  name: string;
  /** Owner account, "/" and repository name on the hosting service. */
  repo: string;
  /** The GGUF file in that repository; also the row's key. */
  filename: string;
  sizeGB: number;
  params: string;
  quant: string;
  description: string;
  /** The direct download address. */
  url: string;
}

export const MODEL_HOST_URL = 'https://huggingface.co';
/** The account that publishes the GGUF builds of the last three rows. */
export const GGUF_PUBLISHER = 'bartowski';

export function downloadUrl(repo: string, filename: string): string {
  return `${MODEL_HOST_URL}/${repo}/resolve/main/${filename}`;
}

function row(model: Omit<CuratedModel, 'url'>): Readonly<CuratedModel> {
  return Object.freeze({ ...model, url: downloadUrl(model.repo, model.filename) });
}

export const CURATED_MODELS: readonly Readonly<CuratedModel>[] = Object.freeze([
  row({
    name: 'Qwen 2.5 7B Instruct',
    repo: 'Qwen/Qwen2.5-7B-Instruct-GGUF',
    filename: 'qwen2.5-7b-instruct-q4_k_m.gguf',
    sizeGB: 4.68,
    params: '7B',
    quant: 'Q4_K_M',
    description: 'Blazing fast, exceptional reasoning, coding & multilingual performance for 6GB+ GPUs.',
  }),
  row({
    name: 'Qwen 2.5 14B Instruct',
    repo: 'Qwen/Qwen2.5-14B-Instruct-GGUF',
    filename: 'qwen2.5-14b-instruct-q4_k_m.gguf',
    sizeGB: 8.99,
    params: '14B',
    quant: 'Q4_K_M',
    description: 'Gold-standard balance of deep intelligence and speed. Runs at 40+ t/s on 12GB\u201316GB VRAM.',
  }),
  row({
    name: 'Llama 3.1 8B Instruct',
    repo: `${GGUF_PUBLISHER}/Meta-Llama-3.1-8B-Instruct-GGUF`,
    filename: 'Meta-Llama-3.1-8B-Instruct-Q4_K_M.gguf',
    sizeGB: 4.92,
    params: '8B',
    quant: 'Q4_K_M',
    description: "Meta's flagship compact model. Extremely broad general knowledge and tool proficiency.",
  }),
  row({
    name: 'DeepSeek R1 Distill Qwen 8B',
    repo: `${GGUF_PUBLISHER}/DeepSeek-R1-Distill-Qwen-8B-GGUF`,
    filename: 'DeepSeek-R1-Distill-Qwen-8B-Q4_K_M.gguf',
    sizeGB: 5.05,
    params: '8B',
    quant: 'Q4_K_M',
    description: 'State-of-the-art chain-of-thought reasoning distilled into a lightweight 8B footprint.',
  }),
  row({
    name: 'DeepSeek R1 Distill Qwen 14B',
    repo: `${GGUF_PUBLISHER}/DeepSeek-R1-Distill-Qwen-14B-GGUF`,
    filename: 'DeepSeek-R1-Distill-Qwen-14B-Q4_K_M.gguf',
    sizeGB: 9.36,
    params: '14B',
    quant: 'Q4_K_M',
    description: 'Elite math, STEM & coding reasoning model. Rivals top proprietary models on benchmarks.',
  }),
]);

/** The rows, in table order, whose name, repo or description holds the search text (letter case ignored, blanks kept). */
export function searchCurated(models: readonly Readonly<CuratedModel>[], search: string): readonly Readonly<CuratedModel>[] {
  const needle = search.toLowerCase();
  return models.filter(
    (m) => m.name.toLowerCase().includes(needle) || m.repo.toLowerCase().includes(needle) || m.description.toLowerCase().includes(needle),
  );
}
