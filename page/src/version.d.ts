// Set by the page's build from the program's version (vite.config.ts).
declare const __ORVANE_VERSION__: string;
