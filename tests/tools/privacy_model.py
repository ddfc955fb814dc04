#!/usr/bin/env python3
"""Makes a tiny real model in the privacy model's form, for the host tests, with onnx.

  privacy_model.py --out DIR [--labels N] [--output NAME] [--table random|rule]
                   [--rows K] [--ids JSON]

Writes DIR/model_q4.onnx with its weights in DIR/model_q4.onnx_data (DIR must not hold an
older data file: onnx appends to it). The model takes "input_ids" and "attention_mask"
(int64, [1, n]) and gives NAME (default "logits"), float [1, n, N]: row (id mod K) of a
table times the mask. The table is random (seed 7), or with --table rule: row r scores 10
for the S label of category (r // 2) mod 8 when r is odd, and 10 for O when r is even.
With --ids, a JSON list of id lists, DIR/expected.json gets numpy's output for each.
"""
import argparse
import json
import os

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper


def table(kind, rows, labels):
    if kind == "random":
        return np.random.default_rng(7).normal(0.0, 3.0, size=(rows, labels)).astype(np.float32)
    out = np.zeros((rows, labels), dtype=np.float32)
    for r in range(rows):
        out[r, 4 + 4 * ((r // 2) % 8) if r % 2 == 1 else 0] = 10.0
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--labels", type=int, default=33)
    parser.add_argument("--output", default="logits")
    parser.add_argument("--table", choices=["random", "rule"], default="random")
    parser.add_argument("--rows", type=int, default=97)
    parser.add_argument("--ids")
    options = parser.parse_args()
    os.makedirs(options.out, exist_ok=True)
    if os.path.exists(os.path.join(options.out, "model_q4.onnx_data")):
        parser.error("the folder already holds a model_q4.onnx_data")

    weights = table(options.table, options.rows, options.labels)
    initializers = [
        numpy_helper.from_array(weights, "table"),
        numpy_helper.from_array(np.array(options.rows, dtype=np.int64), "rows"),
        numpy_helper.from_array(np.array([2], dtype=np.int64), "last_axis"),
    ]
    nodes = [
        helper.make_node("Mod", ["input_ids", "rows"], ["row_index"]),
        helper.make_node("Gather", ["table", "row_index"], ["rows_of_ids"], axis=0),
        helper.make_node("Cast", ["attention_mask"], ["mask"], to=TensorProto.FLOAT),
        helper.make_node("Unsqueeze", ["mask", "last_axis"], ["mask3"]),
        helper.make_node("Mul", ["rows_of_ids", "mask3"], [options.output]),
    ]
    graph = helper.make_graph(
        nodes, "privacy",
        [helper.make_tensor_value_info("input_ids", TensorProto.INT64, [1, "n"]),
         helper.make_tensor_value_info("attention_mask", TensorProto.INT64, [1, "n"])],
        [helper.make_tensor_value_info(options.output, TensorProto.FLOAT,
                                       [1, "n", options.labels])],
        initializers)
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)])
    model.ir_version = 8
    onnx.checker.check_model(model)
    # Only the table goes to the data file: a small constant moved there makes ONNX Runtime
    # refuse the model.
    onnx.save_model(model, os.path.join(options.out, "model_q4.onnx"), save_as_external_data=True,
                    all_tensors_to_one_file=True, location="model_q4.onnx_data",
                    size_threshold=1024)

    if options.ids:
        expected = []
        for ids in json.loads(options.ids):
            ids = np.array([ids], dtype=np.int64)
            mask = np.ones_like(ids)
            out = weights[np.mod(ids, options.rows)] * mask[:, :, None].astype(np.float32)
            expected.append([float(v) for v in out.reshape(-1)])
        with open(os.path.join(options.out, "expected.json"), "w") as f:
            json.dump(expected, f)


if __name__ == "__main__":
    main()
