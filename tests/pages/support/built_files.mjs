// What the host build writes for the page tests: the embedded pages as the program holds
// them (a page joined from parts is read from the build folder, never from its parts), and
// the folder where tests leave files for a person to look at.
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const sourceRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');

export function buildDir() {
  return process.env.TESSIVO_BUILD_DIR || join(sourceRoot, 'build', 'host');
}

// The bytes of an embedded page as the build wrote them ("pages/clip.js").
export function builtFile(relative) {
  const path = join(buildDir(), relative);
  if (!existsSync(path)) {
    throw new Error(`${path} is missing: build the host preset first (cmake --build --preset host)`);
  }
  return readFileSync(path, 'utf8');
}

export function sourceFile(relative) {
  return readFileSync(join(sourceRoot, relative), 'utf8');
}

// A folder under the build's test output, made when missing.
export function outputDir(...parts) {
  const dir = join(buildDir(), 'test-output', 'pages', ...parts);
  mkdirSync(dir, { recursive: true });
  return dir;
}
