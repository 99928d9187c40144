#!/usr/bin/env python3
"""Fits the key model's weights (keydetect/keyweights.h) to the evidence that key_evidence
prints (the window's; the evidence of the newest seconds that --recent adds is not read): a
softmax regression over the 24 keys, each source weighing the same whatever its
number of rows, fitted by Newton's method with a light ridge.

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
    """Rows of (piece, seconds, truth, [24 lists of N evidence values])."""
    rows = []
    with open(path) as f:
        for r in csv.reader(f):
            values = [float(v) for v in r[3:]]
            evidence = [values[k * N:(k + 1) * N] for k in range(24)]
            rows.append((r[0], float(r[1]), int(r[2]), evidence))
    return rows


def scores(w, evidence):
    return [sum(wi * ei for wi, ei in zip(w, e)) for e in evidence]


def newton_step(w, sources):
    """Gradient and Hessian of the mean negative log likelihood (each source weighing 1)."""
    grad = [RIDGE * wi for wi in w]
    hess = [[RIDGE if i == j else 0.0 for j in range(N)] for i in range(N)]
    loss = 0.5 * RIDGE * sum(wi * wi for wi in w)
    for rows in sources:
        weight = 1.0 / len(rows)
        for _, _, truth, evidence in rows:
            s = scores(w, evidence)
            top = max(s)
            p = [math.exp(v - top) for v in s]
            z = sum(p)
            p = [v / z for v in p]
            loss -= weight * (s[truth] - top - math.log(z))
            mean = [sum(p[k] * evidence[k][i] for k in range(24)) for i in range(N)]
            for i in range(N):
                grad[i] += weight * (mean[i] - evidence[truth][i])
            for k in range(24):
                if p[k] < 1e-9:
                    continue
                e = evidence[k]
                for i in range(N):
                    pe = weight * p[k] * e[i]
                    for j in range(i, N):
                        hess[i][j] += pe * e[j]
            for i in range(N):
                for j in range(i, N):
                    hess[i][j] -= weight * mean[i] * mean[j]
    for i in range(N):
        for j in range(i):
            hess[i][j] = hess[j][i]
    return loss, grad, hess


def solve(a, b):
    """Solves a x = b by Gaussian elimination with partial pivoting."""
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for c in range(n):
        pivot = max(range(c, n), key=lambda r: abs(m[r][c]))
        m[c], m[pivot] = m[pivot], m[c]
        for r in range(c + 1, n):
            f = m[r][c] / m[c][c]
            for k in range(c, n + 1):
                m[r][k] -= f * m[c][k]
    x = [0.0] * n
    for r in range(n - 1, -1, -1):
        x[r] = (m[r][n] - sum(m[r][k] * x[k] for k in range(r + 1, n))) / m[r][r]
    return x


def fit(sources, iterations=30, dropped=()):
    """The weights; those of the kinds in dropped stay 0."""
    free = [i for i in range(N) if KINDS[i] not in dropped]
    w = [1.0 if i == free[0] else 0.0 for i in range(N)]
    previous = math.inf
    for _ in range(iterations):
        loss, grad, hess = newton_step(w, sources)
        step = solve([[hess[r][c] for c in free] for r in free], [grad[r] for r in free])
        for i, si in zip(free, step):
            w[i] -= si
        if previous - loss < 1e-7:
            break
        previous = loss
    return w


def reading_scores(w, rows):
    """Mean weighted score of the model's key over each piece's rows up to 5, 10, 20 s and
    at its end (its last row)."""
    pieces = {}
    for piece, seconds, truth, evidence in rows:
        s = scores(w, evidence)
        key = max(range(24), key=lambda k: (s[k], -k))
        pieces.setdefault(piece, []).append((seconds, key_score(key, truth)))
    result = []
    for limit in CHECKPOINTS + (math.inf,):
        total = 0.0
        for steps in pieces.values():
            before = [sc for t, sc in steps if t <= limit] or [0.0]
            total += before[-1]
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
    training = [rows for name, rows in data.items() if name != args.leave_out]
    w = fit(training, dropped=args.drop)
    for name, rows in data.items():
        mark = "held out" if name == args.leave_out else "fitted"
        figures = " ".join(f"{v:.3f}" for v in reading_scores(w, rows))
        print(f"{name:10s} ({mark}) reading 5/10/20 s/end: {figures}")
    print(table(w))
    if args.header:
        write_header(args.header, w)


if __name__ == "__main__":
    main()
