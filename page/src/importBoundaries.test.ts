// The page's folders keep to their lanes: these cases run the lint configuration on
// one import each, so that a rule that stops matching (a folder renamed, a pattern
// mistyped) fails here instead of letting every import through.
import { ESLint } from 'eslint';
import { describe, expect, it } from 'vitest';

const PAGE_DIR = decodeURIComponent(new URL('..', import.meta.url).pathname).replace(/\/$/, '');
const eslint = new ESLint({ cwd: PAGE_DIR });

/** The messages of the import rule for a file at `file` that imports `from`. */
async function refusals(file: string, from: string): Promise<string[]> {
  const code = `import * as imported from '${from}';\nexport const used = imported;\n`;
  const [result] = await eslint.lintText(code, { filePath: `${PAGE_DIR}/${file}` });
  return result.messages.filter((m) => m.ruleId === 'no-restricted-imports').map((m) => m.message);
}

describe('import boundaries', () => {
  it.each([
    // Shared code never reaches a feature, not even its index.
    ['src/model/x.ts', '../features/console', /Shared code does not import a feature/],
    ['src/lib/x.ts', '../features/vault/useAssets', /Shared code does not import a feature/],
    ['src/ui/x.tsx', '../features/editor', /Shared code does not import a feature/],
    ['src/bridge/x.ts', '../features/system', /Shared code does not import a feature/],
    ['src/catalogue/x.ts', '../features/helpingest', /Shared code does not import a feature/],
    ['src/export/x.ts', '../features/commandbar', /Shared code does not import a feature/],
    ['src/model/x.ts', '../test/dom', /for tests only/],
    // A feature reaches another only through its index, and never the root or the test doubles.
    ['src/features/vault/x.ts', '../editor/OptionsGrid', /from its index\.ts/],
    ['src/features/vault/x.ts', '../../App', /do not import the page root/],
    ['src/features/vault/x.ts', '../../test/dom', /for tests only/],
    // The page root and the shared folders' tests: a feature through its index only.
    ['src/App.tsx', './features/editor/OptionsGrid', /from its index\.ts/],
    ['src/model/x.test.ts', '../features/console/serverActions', /from its index\.ts/],
  ])('%s may not import %s', async (file, from, why) => {
    const messages = await refusals(file, from);
    expect(messages).toHaveLength(1);
    expect(messages[0]).toMatch(why);
  });

  it.each([
    ['src/features/vault/x.ts', '../editor'],
    ['src/features/vault/x.ts', '../../model/useSettings'],
    ['src/features/vault/x.test.ts', '../../test/dom'],
    ['src/features/editor/x.test.ts', '../helpingest/fixtures/help-llama-server.txt?raw'],
    ['src/App.tsx', './features/editor'],
    ['src/model/x.test.ts', '../test/dom'],
    ['src/model/x.ts', '../catalogue'],
  ])('%s may import %s', async (file, from) => {
    expect(await refusals(file, from)).toEqual([]);
  });
});
