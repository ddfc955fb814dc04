// The oracle of the tokenizer tests: npm @anush008/tokenizers, node bindings of the Rust
// tokenizers library. Reads a JSON array of texts on standard input and encodes each with the
// tokenizer.json given as the first argument, without special tokens.
//
//   node tokenize_oracle.mjs DOCUMENT            prints [{"ids": [...], "offsets": [[s, e], ...]}]
//   node tokenize_oracle.mjs DOCUMENT --time N   prints {"ms": [per text: mean ms of N encodes]}
//
// The bindings give offsets in code points; they are printed as byte offsets into the UTF-8
// text, as the program's tokenizer gives them. An error prints its message and exits with 1.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(new URL('../node/', import.meta.url));
const { Tokenizer } = require('@anush008/tokenizers');

function byteOffsets(text) {
  // bytes[i] = the UTF-8 offset of code point i; one more entry for the end.
  const bytes = [];
  let at = 0;
  for (const ch of text) {
    bytes.push(at);
    at += Buffer.byteLength(ch, 'utf8');
  }
  bytes.push(at);
  return bytes;
}

async function main() {
  const [document, flag, count] = process.argv.slice(2);
  const texts = JSON.parse(readFileSync(0, 'utf8'));
  const tokenizer = Tokenizer.fromFile(document);
  const options = { addSpecialTokens: false };
  if (flag === '--time') {
    const n = Number(count);
    const ms = [];
    for (const text of texts) {
      for (let i = 0; i < Math.min(n, 5); ++i) await tokenizer.encode(text, null, options);
      const start = process.hrtime.bigint();
      for (let i = 0; i < n; ++i) await tokenizer.encode(text, null, options);
      ms.push(Number(process.hrtime.bigint() - start) / 1e6 / n);
    }
    process.stdout.write(JSON.stringify({ ms }) + '\n');
    return;
  }
  const out = [];
  for (const text of texts) {
    const encoding = await tokenizer.encode(text, null, options);
    const bytes = byteOffsets(text);
    out.push({
      ids: encoding.getIds(),
      offsets: encoding.getOffsets().map(([s, e]) => [bytes[s], bytes[e]]),
    });
  }
  process.stdout.write(JSON.stringify(out) + '\n');
}

main().catch((e) => {
  console.error(e.message ?? String(e));
  process.exit(1);
});
