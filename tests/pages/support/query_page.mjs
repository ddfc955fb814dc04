// What the program prepares for a query, made by its own functions through the host tool
// tests/tools/query_page (build the host preset first; TESSIVO_QUERY_PAGE names another).
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('../../../', import.meta.url));

export function queryPageTool() {
  const tool = process.env.TESSIVO_QUERY_PAGE || join(root, 'build/host/tests/query_page');
  if (!existsSync(tool)) {
    throw new Error(`${tool} is missing: build the host preset (cmake --build --preset host)`);
  }
  return tool;
}

// kind: ai, chat, answer, images, voice, sign-in, page-trims or speech. options: png (bytes), prompt, language
// (a code), texts (English text -> what to show instead). The tool's JSON object.
export function queryPage(kind, options = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'query-page-'));
  try {
    const args = [kind];
    if (options.png) {
      writeFileSync(join(dir, 'picture.png'), options.png);
      args.push('--png', join(dir, 'picture.png'));
    }
    if (options.prompt !== undefined) args.push('--prompt', options.prompt);
    if (options.language) args.push('--language', options.language);
    if (options.texts) {
      writeFileSync(join(dir, 'texts.json'), JSON.stringify(options.texts));
      args.push('--texts', join(dir, 'texts.json'));
    }
    const out = execFileSync(queryPageTool(), args, { maxBuffer: 1 << 30 });
    return JSON.parse(out.toString('utf8'));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
