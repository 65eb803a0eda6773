// The one Node function the build configuration (vite.config.ts) uses, declared here
// rather than pulling in all of Node's types.
declare module 'node:fs' {
  export function readFileSync(path: URL, encoding: 'utf8'): string;
}
