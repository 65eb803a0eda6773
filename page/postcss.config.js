import tailwindcss from 'tailwindcss';
import autoprefixer from 'autoprefixer';

// The web view (Chromium 102) reads WOFF2, so the font packages' WOFF fallbacks
// are left out of the page's @font-face rules and never emitted with the build.
const dropWoffFallbacks = {
  postcssPlugin: 'drop-woff-fallbacks',
  AtRule: {
    'font-face': (rule) => {
      rule.walkDecls('src', (decl) => {
        const sources = decl.value.split(/,(?=\s*url\()/);
        const kept = sources.filter((source) => !/format\(\s*['"]woff['"]\s*\)/.test(source));
        if (kept.length > 0 && kept.length < sources.length) decl.value = kept.join(',').trim();
      });
    },
  },
};

export default {
  plugins: [tailwindcss(), dropWoffFallbacks, autoprefixer()],
};
