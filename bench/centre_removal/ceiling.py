#!/usr/bin/env python3
"""What any remover that takes out only the centre (the mid, above a corner) can reach on music
with stems, from the stems alone.

A centre remover changes the mid (L + R) / 2 and leaves the side (L - R) / 2 as it is, so the
part of the lead in the side (its stereo reverb, mostly) stays whatever the remover does, and
the accompaniment's own centre (the bass's upper harmonics, the kick and snare, instruments near
the centre) can only go with the lead. For each folder this prints, as means over its pieces
(with the worst piece):
  - the lead's floor: its level with all of its mid above the corner gone (no remover that
    keeps the side takes the lead further down, even one that knew the lead);
  - the accompaniment's level with its whole mid above the corner gone too (a remover that
    tells the lead's centre from the accompaniment's by panning alone ends up here).
Energies come from one transform of each whole stem (Parseval), so the figures are exact for a
brick-wall corner. Needs numpy.

Usage: ceiling.py DIR... [--corner HZ]   (default 180; DIR holds wav/ID_lead.wav and wav/ID_backing.wav)
"""
import argparse, glob, os, wave

import numpy as np


def read(path):
    with wave.open(path) as w:
        data = np.frombuffer(w.readframes(w.getnframes()), '<i2').reshape(-1, w.getnchannels())
        return data.astype(float) / 32768.0, w.getframerate()


def mid_side_energies(x, rate, corner):
    """Energy of the mid above the corner, of the mid below it and of the whole side."""
    mid = np.fft.rfft((x[:, 0] + x[:, 1]) / 2)
    side = np.fft.rfft((x[:, 0] - x[:, 1]) / 2)
    high = np.fft.rfftfreq(len(x), 1.0 / rate) >= corner
    m2 = np.abs(mid) ** 2
    return m2[high].sum(), m2[~high].sum(), (np.abs(side) ** 2).sum()


def db(a, b):
    return 10 * np.log10(max(a, 1e-30) / max(b, 1e-30))


def piece(prefix, corner):
    lead, rate = read(prefix + '_lead.wav')
    backing, _ = read(prefix + '_backing.wav')
    lh, ll, ls = mid_side_energies(lead, rate, corner)
    bh, bl, bs = mid_side_energies(backing, rate, corner)
    return db(ll + ls, lh + ll + ls), db(bl + bs, bh + bl + bs)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('dirs', nargs='+')
    ap.add_argument('--corner', type=float, default=180.0)  # the remover's crossover
    a = ap.parse_args()
    for d in a.dirs:
        rows = [piece(p[:-len('_lead.wav')], a.corner) for p in sorted(glob.glob(os.path.join(d, 'wav', '*_lead.wav')))]
        if not rows:
            print(f'{d}: no stems')
            continue
        r = np.array(rows)
        print(f'{d}: {len(r)} pieces, corner {a.corner:g} Hz')
        print(f'  whole mid out: lead {r[:, 0].mean():+6.2f} dB (worst {r[:, 0].max():+6.2f}), accompaniment'
              f' {r[:, 1].mean():+6.2f} dB (worst {r[:, 1].min():+6.2f}), {(r[:, 1] - r[:, 0]).mean():5.2f} dB apart')


if __name__ == '__main__':
    main()
