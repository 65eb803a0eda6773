/** One row of the section table: any of its words in a help line files what follows under its category. */
export interface HelpSectionRule {
  readonly words: readonly string[];
  readonly category: string;
}

/** Tested in this order against each lower-cased line; the first row with a matching word wins. */
export const HELP_SECTION_RULES: readonly HelpSectionRule[] = Object.freeze(
  [
    { words: ['general options', 'common:'], category: 'model' },
    { words: ['sampling', 'sampler'], category: 'sampling' },
    { words: ['server', 'network', 'http:'], category: 'server' },
    { words: ['speculative', 'draft:'], category: 'speculative' },
    { words: ['multimodal', 'vision', 'clip:'], category: 'multimodal' },
    { words: ['embedding', 'rerank'], category: 'embeddings' },
    { words: ['performance', 'thread', 'cpu:'], category: 'performance' },
    { words: ['logging', 'debug'], category: 'logging' },
    { words: ['context', 'batch', 'kv cache'], category: 'context' },
  ].map((rule) => Object.freeze({ words: Object.freeze(rule.words), category: rule.category })),
);

/** The category a line switches to, or null when it names none of the words. */
export function sectionCategory(line: string): string | null {
  const lower = line.toLowerCase();
  for (const rule of HELP_SECTION_RULES) {
    if (rule.words.some((word) => lower.includes(word))) return rule.category;
  }
  return null;
}
