// The oracle of the differential test: reads a TOML document on standard input with npm
// smol-toml and prints it in the same JSON form as tests/tools/toml_to_json (toml-test's
// decoder form). An invalid document prints the oracle's message and ends with exit code 1.
// Bytes that are not UTF-8 are refused before smol-toml sees them: JavaScript strings
// cannot carry them, so the oracle would otherwise read replacement characters.
import { readFileSync } from 'node:fs';
import { parse, TomlDate } from '../node/node_modules/smol-toml/dist/index.js';

function floatText(v) {
  if (Number.isNaN(v)) return 'nan';
  if (v === Infinity) return 'inf';
  if (v === -Infinity) return '-inf';
  if (Object.is(v, -0)) return '-0';
  return String(v);
}

function convert(v) {
  if (typeof v === 'bigint') return { type: 'integer', value: v.toString() };
  if (typeof v === 'number') return { type: 'float', value: floatText(v) };
  if (typeof v === 'string') return { type: 'string', value: v };
  if (typeof v === 'boolean') return { type: 'bool', value: String(v) };
  if (v instanceof TomlDate) {
    const type = v.isDateTime() ? (v.isLocal() ? 'datetime-local' : 'datetime')
      : v.isDate() ? 'date-local' : 'time-local';
    return { type, value: v.toISOString() };
  }
  if (Array.isArray(v)) return v.map(convert);
  const out = Object.create(null);
  for (const [key, value] of Object.entries(v)) out[key] = convert(value);
  return out;
}

let text;
try {
  text = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(readFileSync(0));
} catch {
  console.error('invalid UTF-8');
  process.exit(1);
}
let document;
try {
  document = parse(text, { integersAsBigInt: true });
} catch (e) {
  console.error(e.message);
  process.exit(1);
}
process.stdout.write(JSON.stringify(convert(document), null, 2) + '\n');
