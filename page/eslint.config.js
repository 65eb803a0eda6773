// The page's lint: typescript-eslint, the rules of hooks, accessibility of the
// markup, and the import boundaries between the page's folders.
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import js from '@eslint/js';
import jsxA11y from 'eslint-plugin-jsx-a11y';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

const FEATURES = readdirSync(join(import.meta.dirname, 'src', 'features'), { withFileTypes: true })
  .filter((entry) => entry.isDirectory())
  .map((entry) => entry.name);

const TESTS = ['src/**/*.test.ts', 'src/**/*.test.tsx', 'src/test/**'];
// The folders every feature may use; they serve the features and never reach into one.
const SHARED = ['model', 'lib', 'ui', 'bridge', 'catalogue', 'export'];

// A feature reaches another feature only through its index.ts; shared code lives in
// the SHARED folders and imports no feature at all. Nothing outside the tests
// reaches the test doubles, and no feature reaches the page root.
const toTests = { regex: '(^|/)test/', message: 'Test doubles and helpers are for tests only.' };
const toRoot = { regex: '^(\\.\\./)+(App|main)$', message: 'Features do not import the page root.' };
const toAnyFeature = {
  regex: '(^|/)features(/|$)',
  message: 'Shared code does not import a feature: what both need belongs in shared code.',
};
// Tests may also read another feature's fixtures (sample help texts and the like).
const toFeatureInside = (feature, { forTests }) => ({
  regex: `^(\\.\\./)+(features/)?${feature}/${forTests ? '(?!fixtures/)' : ''}`,
  message: `Import the ${feature} feature from its index.ts.`,
});
// From the page root and the shared folders' tests: any feature, only through its index.ts.
const toAnyFeatureInside = {
  regex: '^(\\./|(\\.\\./)+)features/[^/]+/(?!fixtures/)',
  message: 'Import a feature from its index.ts.',
};

const boundaries = (feature, { forTests }) => {
  const others = FEATURES.filter((f) => f !== feature);
  const patterns = [toRoot, ...others.map((f) => toFeatureInside(f, { forTests }))];
  if (!forTests) patterns.push(toTests);
  return ['error', { patterns }];
};

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  jsxA11y.flatConfigs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    plugins: { 'react-hooks': reactHooks },
    languageOptions: { ecmaVersion: 2022, sourceType: 'module' },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      // A name that starts with "_" is unused on purpose (a table's key column, a required parameter).
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_', caughtErrorsIgnorePattern: '^_' }],
    },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
  },
  {
    files: ['src/*.{ts,tsx}'],
    ignores: TESTS,
    rules: { 'no-restricted-imports': ['error', { patterns: [toTests, toAnyFeatureInside] }] },
  },
  {
    files: SHARED.map((folder) => `src/${folder}/**/*.{ts,tsx}`),
    ignores: TESTS,
    rules: { 'no-restricted-imports': ['error', { patterns: [toTests, toAnyFeature] }] },
  },
  {
    files: SHARED.map((folder) => `src/${folder}/**/*.test.{ts,tsx}`),
    rules: { 'no-restricted-imports': ['error', { patterns: [toAnyFeatureInside] }] },
  },
  ...FEATURES.flatMap((feature) => [
    {
      files: [`src/features/${feature}/**/*.{ts,tsx}`],
      ignores: TESTS,
      rules: { 'no-restricted-imports': boundaries(feature, { forTests: false }) },
    },
    {
      files: [`src/features/${feature}/**/*.test.{ts,tsx}`],
      rules: { 'no-restricted-imports': boundaries(feature, { forTests: true }) },
    },
  ]),
);
