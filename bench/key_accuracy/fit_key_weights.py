#!/usr/bin/python3
"""Fits the key model's weights (keydetect/keyweights.h) to the evidence that key_evidence
prints (the window's; the evidence of the newest seconds that --recent adds is not read): a
softmax regression over the 24 keys, each source weighing the same whatever its
number of rows, fitted by Newton's method with a line search and a light ridge. Needs numpy
(python3-numpy).

  fit_key_weights.py NAME=EVIDENCE.csv [NAME=EVIDENCE.csv ...] [--leave-out NAME]
                     [--header keydetect/keyweights.h] [--drop KIND ...]

With --leave-out the weights are fitted on the other sources only and the source left out
is scored with them. A kind of evidence named with --drop keeps the weight 0, which shows what
that kind brings to the source left out. Prints each source's score of the key the model
reads (weighted 5/10/20 s/end as key_accuracy weighs them, over the rows up to each
checkpoint's time) and the weights as keyweights.h holds them; --header writes them into
that header.
"""
import argparse
import csv
import math
import re

import numpy as np

KINDS = [
    "kProfileFit", "kBassFit", "kBassOnTonic", "kCadences", "kTonicChord", "kDominantChord",
    "kSubdominantChord", "kOpeningFit", "kMinorMode"
]
N = len(KINDS)
RIDGE = 1e-3
CHECKPOINTS = (5.0, 10.0, 20.0)


def key_score(detected, truth):
    """1 the right key, 0.5 a fifth away, 0.3 the relative, 0.2 the parallel key."""
    if detected == truth:
        return 1.0
    root, minor = detected // 2, detected % 2 == 1
    true_root, true_minor = truth // 2, truth % 2 == 1
    interval = (root - true_root) % 12
    if minor == true_minor:
        return 0.5 if interval in (5, 7) else 0.0
    if interval == 0:
        return 0.2
    return 0.3 if interval == (3 if true_minor else 9) else 0.0


def load(path):
    """A source: (piece ids, seconds, truth, evidence[rows, 24, N]) as numpy arrays."""
    ids, seconds, truth, evidence = [], [], [], []
    with open(path) as f:
        for r in csv.reader(f):
            ids.append(r[0])
            seconds.append(float(r[1]))
            truth.append(int(r[2]))
            evidence.append(np.array(r[3:3 + 24 * N], dtype=np.float64))
    return np.array(ids), np.array(seconds), np.array(truth), np.stack(evidence).reshape(-1, 24, N)


def objective(w, sources):
    """Mean negative log likelihood of the truth over each source (each source weighing 1)
    plus the ridge, with its gradient and Hessian; sources are (truth, evidence) pairs."""
    loss = 0.5 * RIDGE * w @ w
    grad = RIDGE * w
    hess = RIDGE * np.eye(len(w))
    for truth, evidence in sources:
        rows = np.arange(len(truth))
        s = evidence @ w
        s -= s.max(axis=1, keepdims=True)
        p = np.exp(s)
        z = p.sum(axis=1)
        p /= z[:, None]
        loss -= np.mean(s[rows, truth] - np.log(z))
        mean = np.einsum("rk,rki->ri", p, evidence)
        grad += np.mean(mean - evidence[rows, truth], axis=0)
        hess += (np.einsum("rk,rki,rkj->ij", p, evidence, evidence) - mean.T @ mean) / len(truth)
    return loss, grad, hess


def fit(sources, iterations=100, dropped=()):
    """The weights that minimise the objective, by Newton's method with a backtracking line
    search (a full Newton step can overshoot); those of the kinds in dropped stay 0. Sources
    are (truth, evidence) pairs."""
    free = np.array([kind not in dropped for kind in KINDS])
    w = np.zeros(N)
    loss, grad, hess = objective(w, sources)
    for _ in range(iterations):
        step = np.zeros(N)
        step[free] = np.linalg.solve(hess[np.ix_(free, free)], grad[free])
        size = 1.0
        while True:
            trial = objective(w - size * step, sources)
            if trial[0] <= loss or size < 1e-6:
                break
            size *= 0.5
        if trial[0] > loss:
            break
        w = w - size * step
        gain = loss - trial[0]
        loss, grad, hess = trial
        if gain < 1e-10:
            break
    return w


def reading_scores(w, source):
    """Mean weighted score of the model's key over each piece's rows up to 5, 10, 20 s and
    at its end (its last row)."""
    ids, seconds, truth, evidence = source
    keys = np.argmax(evidence @ w, axis=1)
    pieces = list(dict.fromkeys(ids))
    result = []
    for limit in CHECKPOINTS + (math.inf,):
        total = 0.0
        for piece in pieces:
            rows = np.nonzero((ids == piece) & (seconds <= limit))[0]
            total += key_score(keys[rows[-1]], truth[rows[-1]]) if len(rows) else 0.0
        result.append(total / len(pieces))
    return result


def table(w):
    values = [f"{value:.4f}," for value in w]
    width = max(len(v) for v in values)
    lines = ["constexpr KeyEvidence kKeyWeights = {"]
    lines += [f"    {v.ljust(width)} // {kind}" for v, kind in zip(values, KINDS)]
    return "\n".join(lines + ["};"])


def write_header(path, w):
    with open(path) as f:
        text = f.read()
    text, count = re.subn(r"constexpr KeyEvidence kKeyWeights = \{.*?\};", table(w), text, flags=re.S)
    if count != 1:
        raise SystemExit(f"{path}: no kKeyWeights table to replace")
    with open(path, "w") as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("sources", nargs="+", metavar="NAME=CSV")
    ap.add_argument("--leave-out")
    ap.add_argument("--header")
    ap.add_argument("--drop", action="append", default=[], choices=KINDS,
                    help="a kind of evidence whose weight stays 0")
    args = ap.parse_args()
    data = {}
    for source in args.sources:
        name, path = source.split("=", 1)
        data[name] = load(path)
    training = [(source[2], source[3]) for name, source in data.items() if name != args.leave_out]
    w = fit(training, dropped=args.drop)
    for name, source in data.items():
        mark = "held out" if name == args.leave_out else "fitted"
        figures = " ".join(f"{v:.3f}" for v in reading_scores(w, source))
        print(f"{name:10s} ({mark}) reading 5/10/20 s/end: {figures}")
    print(table(w))
    if args.header:
        write_header(args.header, w)


if __name__ == "__main__":
    main()
