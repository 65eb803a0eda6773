import { describe, expect, it } from 'vitest';
import { CURATED_MODELS, searchCurated } from './curatedModels';

describe('CURATED_MODELS', () => {
  it('holds the five rows in order with their direct addresses', () => {
    expect(CURATED_MODELS.map((m) => [m.name, m.url, m.sizeGB, m.params, m.quant])).toEqual([
      [
        'Qwen 2.5 7B Instruct',
        'https://huggingface.co/Qwen/Qwen2.5-7B-Instruct-GGUF/resolve/main/qwen2.5-7b-instruct-q4_k_m.gguf',
        4.68,
        '7B',
        'Q4_K_M',
      ],
      [
        'Qwen 2.5 14B Instruct',
        'https://huggingface.co/Qwen/Qwen2.5-14B-Instruct-GGUF/resolve/main/qwen2.5-14b-instruct-q4_k_m.gguf',
        8.99,
        '14B',
        'Q4_K_M',
      ],
      [
        'Llama 3.1 8B Instruct',
        'https://huggingface.co/bartowski/Meta-Llama-3.1-8B-Instruct-GGUF/resolve/main/Meta-Llama-3.1-8B-Instruct-Q4_K_M.gguf',
        4.92,
        '8B',
        'Q4_K_M',
      ],
      [
        'DeepSeek R1 Distill Qwen 8B',
        'https://huggingface.co/bartowski/DeepSeek-R1-Distill-Qwen-8B-GGUF/resolve/main/DeepSeek-R1-Distill-Qwen-8B-Q4_K_M.gguf',
        5.05,
        '8B',
        'Q4_K_M',
      ],
      [
        'DeepSeek R1 Distill Qwen 14B',
        'https://huggingface.co/bartowski/DeepSeek-R1-Distill-Qwen-14B-GGUF/resolve/main/DeepSeek-R1-Distill-Qwen-14B-Q4_K_M.gguf',
        9.36,
        '14B',
        'Q4_K_M',
      ],
    ]);
    expect(CURATED_MODELS[1].description).toBe(
      'Gold-standard balance of deep intelligence and speed. Runs at 40+ t/s on 12GB\u201316GB VRAM.',
    );
    expect(Object.isFrozen(CURATED_MODELS[0])).toBe(true);
  });
});

describe('searchCurated', () => {
  const names = (search: string) => searchCurated(CURATED_MODELS, search).map((m) => CURATED_MODELS.indexOf(m) + 1);
  it.each([
    ['', [1, 2, 3, 4, 5]],
    ['14b', [2, 5]],
    ['reasoning', [1, 4, 5]],
    ['qwen', [1, 2, 4, 5]],
    ['BARTOWSKI', [3, 4, 5]],
    [' ', [1, 2, 3, 4, 5]],
    ['  ', []],
    ['mistral', []],
  ])('%j finds rows %j', (search, rows) => {
    expect(names(search)).toEqual(rows);
  });
});
