// Takes the README's picture of the real window under the test harness's virtual display:
//   E2E_EXEC='node scripts/readme-screenshot.mjs' tests/e2e/run.sh build
import path from 'node:path';
import { launch, root, run } from '../tests/e2e/harness.mjs';

const out = path.join(root, 'docs', 'screenshot.png');
const app = await launch({ name: 'readme-screenshot' });
try {
  await app.page.waitForFunction(() => document.querySelector('[data-testid="flag-card"]') !== null, null, { timeout: 60000 });
  // Let the fonts and the first system figures arrive.
  await app.page.waitForFunction(() => document.fonts.status === 'loaded', null, { timeout: 60000 });
  await app.page.waitForFunction(() => document.body.innerText.includes('Cores'), null, { timeout: 60000 });
  // 256 colours keep the picture small and show the page's flat colours as they are.
  await run('import', ['-window', String(app.window), '-strip', '-resize', '1200x', '-colors', '256',
    '-define', 'png:compression-level=9', `PNG8:${out}`]);
  console.log(`wrote ${out}`);
  await app.close();
} finally {
  await app.kill();
}
