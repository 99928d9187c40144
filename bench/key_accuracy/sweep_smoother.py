#!/usr/bin/python3
"""Chooses the key smoother's settings held out: replays the detector's key steps from the
evidence that `key_evidence --every 0.45 --recent SECONDS` prints (the window's and the
newest seconds' evidence at every step), with the key model's weights fitted as
fit_key_weights.py fits them, and scores each setting of the change penalty and the bonus
for the window's reading per source:

  sweep_smoother.py --source NAME=STEPS.csv[,CHANGES.csv] ... [--leave-out NAME] [--drop KIND ...]

CHANGES.csv holds the steps of that source's songs with key changes (key_evidence
--changes). A source's figure is the mean weighted score at 10 s, 20 s and the end, plus the
share of key changes followed within 8 s, minus the share of one-key pieces with a new key
published after 20 s; the setting with the best worst source wins. Needs numpy
(python3-numpy).
"""
import argparse
import csv
import importlib.util
import itertools
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
_found = importlib.util.spec_from_file_location("fit", os.path.join(HERE, "fit_key_weights.py"))
fit = importlib.util.module_from_spec(_found)
_found.loader.exec_module(fit)

N = fit.N
PROFILE_FIT = fit.KINDS.index("kProfileFit")
READINGS_BEFORE_A_KEY = 3
# A lift (up a semitone or a tone, same mode) costs this share of the penalty, as
# kKeyLiftShare in keydetect/keysmoother.h; a semitone up is two key indices up.
LIFT_SHARE = 0.5
FOLLOW_SECONDS = 8.0

# Key index relations for the weighted score: SCORE[detected, truth].
SCORE = np.array([[fit.key_score(d, t) for t in range(24)] for d in range(24)])


def load_steps(path):
    """Pieces as (id, seconds[], truth[], window[steps, 24, N], recent[steps, 24, N])."""
    cache = path + ".npz"
    if os.path.exists(cache) and os.path.getmtime(cache) > os.path.getmtime(path):
        z = np.load(cache, allow_pickle=True)
        ids, t, truth, ev = z["ids"], z["t"], z["truth"], z["ev"]
    else:
        ids, t, truth, rows = [], [], [], []
        with open(path) as f:
            for r in csv.reader(f):
                ids.append(r[0])
                t.append(float(r[1]))
                truth.append(int(r[2]))
                rows.append(np.array(r[3:], dtype=np.float64))
        ids, t, truth, ev = np.array(ids), np.array(t), np.array(truth), np.stack(rows)
        np.savez(cache, ids=ids, t=t, truth=truth, ev=ev)
    ev = ev.reshape(len(ev), 2, 24, N)
    pieces = []
    for pid in dict.fromkeys(ids):
        m = ids == pid
        pieces.append((pid, t[m], truth[m], ev[m, 0], ev[m, 1]))
    return pieces


def fit_rows(pieces):
    """The weights' fit data (truth, evidence) of every step's window, as fit_key_weights.py
    reads them from the same file."""
    return (np.concatenate([truth for _, _, truth, _, _ in pieces]).astype(int),
            np.concatenate([window for _, _, _, window, _ in pieces]))


def published(window, recent, w, setting):
    """The published key at each step (-1 before the first) for one piece: the smoother's
    path over each step's evidence, the fit of the newest seconds to each key's profile and
    a bonus for the key the model reads in the window."""
    penalty, bonus = setting
    evidence = recent[:, :, PROFILE_FIT] + bonus * np.eye(24)[np.argmax(window @ w, axis=1)]
    path = np.zeros(24)
    best = -1
    keys = np.full(len(evidence), -1)
    for i, e in enumerate(evidence):
        lifted_from = np.maximum(np.roll(path, 2), np.roll(path, 4))
        path = e + np.maximum.reduce([path, np.full(24, path.max() - penalty),
                                      lifted_from - LIFT_SHARE * penalty])
        top = int(np.argmax(path))
        if best >= 0 and path[best] >= path[top]:
            top = best
        best = top
        if i + 1 >= READINGS_BEFORE_A_KEY:
            keys[i] = best
    return keys


def one_key_figures(pieces, w, setting):
    """Mean weighted score at 5, 10, 20 s and the end; share of pieces with a late new key."""
    at = np.zeros(4)
    late = 0
    for _, t, truth, window, recent in pieces:
        keys = published(window, recent, w, setting)
        for c, limit in enumerate((5.0, 10.0, 20.0, np.inf)):
            idx = np.nonzero(t <= limit)[0]
            key = keys[idx[-1]] if len(idx) else -1
            at[c] += SCORE[key, truth[0]] if key >= 0 else 0.0
        changed = (keys[1:] != keys[:-1]) & (keys[:-1] >= 0)
        late += int(changed[t[1:] > 20.0].any())
    return at / len(pieces), late / len(pieces)


def change_figures(pieces, w, setting):
    """Share of key changes followed within FOLLOW_SECONDS, and the median delay."""
    followed, waits = 0, []
    for _, t, truth, window, recent in pieces:
        keys = published(window, recent, w, setting)
        for i in np.nonzero(np.diff(truth) != 0)[0] + 1:
            key = truth[i]
            end = i
            while end + 1 < len(truth) and truth[end + 1] == key:
                end += 1
            hits = np.nonzero(keys[i:end + 1] == key)[0]
            delay = t[i + hits[0]] - t[i] if len(hits) else None
            waits.append(delay if delay is not None else t[end] - t[i])
            followed += int(delay is not None and delay <= FOLLOW_SECONDS)
    return (followed / len(waits) if waits else 1.0), (float(np.median(waits)) if waits else 0.0)


def figure(one, changes):
    (at, late), (follow, _) = one, changes
    return at[1:].mean() + follow - late


# (change penalty, bonus for the window's reading)
SETTINGS = list(itertools.product((1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0), (0.0, 0.1, 0.2, 0.3, 0.4, 0.6, 0.8)))


def evaluate(sources, w, setting):
    return {name: (one_key_figures(one, w, setting), change_figures(changes, w, setting))
            for name, (one, changes) in sources.items()}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", action="append", required=True, metavar="NAME=STEPS.csv[,CHANGES.csv]")
    ap.add_argument("--leave-out")
    ap.add_argument("--drop", action="append", default=[], choices=fit.KINDS,
                    help="a kind of evidence whose weight stays 0, as fit_key_weights.py --drop")
    args = ap.parse_args()
    sources = {}
    for source in args.source:
        name, paths = source.split("=", 1)
        files = paths.split(",")
        sources[name] = (load_steps(files[0]), load_steps(files[1]) if len(files) > 1 else [])
    training = {n: s for n, s in sources.items() if n != args.leave_out}
    w = fit.fit([fit_rows(one) for one, _ in training.values()], dropped=args.drop)
    ranked = []
    for setting in SETTINGS:
        results = evaluate(training, w, setting)
        ranked.append((min(figure(*r) for r in results.values()), setting))
    ranked.sort(reverse=True)
    for score, setting in ranked[:5]:
        print(f"worst training source {score:.3f}: penalty {setting[0]}, bonus {setting[1]}")
    best = ranked[0][1]
    for name, ((at, late), (follow, median)) in evaluate(sources, w, best).items():
        mark = "held out" if name == args.leave_out else "chosen on"
        print(f"{name:8s} ({mark}) weighted 5/10/20 s/end {' '.join(f'{v:.3f}' for v in at)}"
              f" | late {late:.0%} | followed {follow:.0%}, median {median:.1f} s")
    print("weights", " ".join(f"{v:.3f}" for v in w))


if __name__ == "__main__":
    main()
