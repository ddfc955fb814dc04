#!/usr/bin/env python3
"""Makes the privacy model's downloads for the test build of the program, at build time.

  model_site.py --out DIR --port N --program NAME [--runtime FILE]

Writes into DIR: the runtime's release archive, a ZIP written by zipfile whose deflated
members include the library (FILE, else bytes made here) with members before and after it;
the three model files (model_q4.onnx_data a few MB, so that a resume shows); model_values.h,
the values that the test build's built_in_sources.cpp is compiled with (both hosts are
localhost at the port); and models-site.json, from which tests serve:
  {"program", "port", "serve": {url path: file in DIR}, "rows": [{"folder", "file", "size",
   "sha256"}], "member": {"offset", "length"}}
Every file is the same on every run.
"""
import argparse
import hashlib
import io
import json
import os
import random
import zipfile

REVISION = "7ffa9a043d54d1be65afb281eddf0ffbe629385b"
ARCHIVE = "onnxruntime-win-x64-1.31.0.zip"
ARCHIVE_PATH = "/microsoft/onnxruntime/releases/download/v1.31.0/" + ARCHIVE
MODEL_PATH = "/openai/privacy-filter/resolve/" + REVISION + "/"
STAMP = (2025, 1, 1, 0, 0, 0)
TOP = "onnxruntime-win-x64-1.31.0/"


def made_bytes(seed, size, repeat=False):
    """Bytes of a fixed pattern; with repeat, text-like runs that deflate well."""
    generator = random.Random(seed)
    if not repeat:
        return generator.randbytes(size)
    words = [generator.randbytes(generator.randint(3, 12)) for _ in range(64)]
    out = bytearray(b"MZ")
    while len(out) < size:
        out += generator.choice(words)
    return bytes(out[:size])


def archive(runtime):
    members = [
        (TOP + "LICENSE", made_bytes(1, 3000, repeat=True)),
        (TOP + "include/header.h", made_bytes(2, 9000, repeat=True)),
        (TOP + "lib/onnxruntime.dll", runtime),
        (TOP + "lib/onnxruntime.lib", made_bytes(3, 6000)),
    ]
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as zf:
        for name, data in members:
            info = zipfile.ZipInfo(name, date_time=STAMP)
            info.compress_type = zipfile.ZIP_DEFLATED
            zf.writestr(info, data)
    data = buffer.getvalue()
    with zipfile.ZipFile(io.BytesIO(data)) as zf:
        info = zf.getinfo(TOP + "lib/onnxruntime.dll")
        member = {"offset": info.header_offset, "length": info.compress_size}
    return data, member


def write(path, data):
    temporary = path + ".tmp"
    with open(temporary, "wb") as f:
        f.write(data)
    os.replace(temporary, path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--runtime")
    options = parser.parse_args()
    os.makedirs(options.out, exist_ok=True)

    if options.runtime:
        with open(options.runtime, "rb") as f:
            runtime = f.read()
    else:
        runtime = made_bytes(4, 300000, repeat=True)
    zip_data, member = archive(runtime)
    tokenizer = json.dumps({"version": "1.0", "model": {"type": "BPE", "vocab": {"a": 0}}})
    # (folder, file, content, url path, file served)
    rows = [
        ("onnxruntime-1.31.0", "onnxruntime.dll", runtime, ARCHIVE_PATH, ARCHIVE),
        ("privacy-filter", "model_q4.onnx", made_bytes(5, 40000), MODEL_PATH + "onnx/model_q4.onnx",
         "model_q4.onnx"),
        ("privacy-filter", "tokenizer.json", tokenizer.encode(), MODEL_PATH + "tokenizer.json",
         "tokenizer.json"),
        ("privacy-filter", "model_q4.onnx_data", made_bytes(6, 6 * 1024 * 1024 + 12345),
         MODEL_PATH + "onnx/model_q4.onnx_data", "model_q4.onnx_data"),
    ]
    write(os.path.join(options.out, ARCHIVE), zip_data)
    for _, _, content, _, served in rows[1:]:
        write(os.path.join(options.out, served), content)

    host = f"localhost:{options.port}"
    site = {
        "program": options.program,
        "port": options.port,
        "serve": {path: served for _, _, _, path, served in rows},
        "rows": [{"folder": folder, "file": file, "size": len(content),
                  "sha256": hashlib.sha256(content).hexdigest()}
                 for folder, file, content, _, _ in rows],
        "member": member,
    }
    lines = ["// Made by tests/tools/model_site.py for the test build of the program.",
             f'#define TESSIVO_MODELS_RUNTIME_HOST "{host}"',
             f'#define TESSIVO_MODELS_MODEL_HOST "{host}"',
             f"#define TESSIVO_MODELS_MEMBER_OFFSET {member['offset']}ULL",
             f"#define TESSIVO_MODELS_MEMBER_LENGTH {member['length']}ULL"]
    for index, row in enumerate(site["rows"]):
        lines.append(f'#define TESSIVO_MODELS_SHA256_{index} "{row["sha256"]}"')
        lines.append(f"#define TESSIVO_MODELS_SIZE_{index} {row['size']}ULL")
    write(os.path.join(options.out, "models-site.json"), (json.dumps(site, indent=2) + "\n").encode())
    write(os.path.join(options.out, "model_values.h"), ("\n".join(lines) + "\n").encode())


if __name__ == "__main__":
    main()
