/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { readFileSync } from 'node:fs';

// The program's version is set once, in project(VERSION) of the top CMakeLists.txt.
function programVersion(): string {
  const cmake = readFileSync(new URL('../CMakeLists.txt', import.meta.url), 'utf8');
  const found = /project\(\s*orvane\s+VERSION\s+(\d+\.\d+\.\d+)/.exec(cmake);
  if (!found?.[1]) throw new Error('CMakeLists.txt: no project(orvane VERSION x.y.z)');
  return found[1];
}

// The built page is served by the desktop shell from orvane://app/, so every
// reference in it stays relative and every asset (fonts included) is a file of
// its own under assets/.
export default defineConfig({
  base: './',
  plugins: [react()],
  define: {
    __ORVANE_VERSION__: JSON.stringify(programVersion()),
  },
  build: {
    target: 'chrome102',
    outDir: 'dist',
    emptyOutDir: true,
    sourcemap: false,
    assetsInlineLimit: 0,
    cssTarget: 'chrome102',
    modulePreload: { polyfill: false },
  },
  server: {
    port: 5173,
    strictPort: true,
  },
  test: {
    // A bound only catches a test that hangs; it is no speed check. It is wide enough for
    // a busy machine or two cores, where one jsdom test of the whole grid takes many seconds.
    testTimeout: 120_000,
    hookTimeout: 120_000,
    projects: [
      {
        extends: true,
        test: {
          name: 'logic',
          include: ['src/**/*.test.ts'],
          environment: 'node',
        },
      },
      {
        extends: true,
        test: {
          name: 'dom',
          include: ['src/**/*.test.tsx'],
          environment: 'jsdom',
        },
      },
    ],
  },
});
