#!/usr/bin/env python3
"""Makes relative-key music from a key_accuracy music directory: each piece's first SECONDS
(default 24), then the first SECONDS of a piece in its relative key (the relative minor of
a major piece, the relative major of a minor one), as a song moves to a bridge in the
relative key. Writes OUTDIR/changes/ID.wav and changes.csv in the form key_changes.py reads
(id, key regions start:end:tonic_pc:mode). Pieces without a partner long enough are left out.

Usage: make_bridges.py SRCDIR OUTDIR [--seconds S]
Needs: apt-get install sox
"""
import argparse, csv, importlib.util, os, subprocess, tempfile

_found = importlib.util.spec_from_file_location(
    'lifts', os.path.join(os.path.dirname(os.path.abspath(__file__)), 'make_lifts.py'))
lifts = importlib.util.module_from_spec(_found)
_found.loader.exec_module(lifts)


def relative_key(tonic, mode):
    """(tonic_pc, mode) of the relative key."""
    return ((tonic + 3) % 12, 'major') if mode == 'minor' else ((tonic + 9) % 12, 'minor')


def first_seconds(wav, out, seconds):
    subprocess.run(['sox', '-D', '-V1', wav, out, 'trim', '0', str(seconds)], check=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('src')
    parser.add_argument('out')
    parser.add_argument('--seconds', type=float, default=24.0)
    args = parser.parse_args()
    os.makedirs(os.path.join(args.out, 'changes'), exist_ok=True)
    with open(os.path.join(args.src, 'labels.csv')) as f:
        labels = [l for l in csv.DictReader(f) if float(l['duration_s']) >= args.seconds]
    rows = []
    for piece in labels:
        tonic, mode = int(piece['tonic_pc']), piece['mode']
        to_tonic, to_mode = relative_key(tonic, mode)
        partners = [l for l in labels if int(l['tonic_pc']) == to_tonic and l['mode'] == to_mode]
        if not partners:
            continue
        with tempfile.TemporaryDirectory() as tmp:
            first, second = os.path.join(tmp, 'first.wav'), os.path.join(tmp, 'second.wav')
            first_seconds(os.path.join(args.src, 'wav', piece['id'] + '.wav'), first, args.seconds)
            first_seconds(os.path.join(args.src, 'wav', partners[0]['id'] + '.wav'), second, args.seconds)
            subprocess.run(['sox', '-D', '-V1', first, second,
                            os.path.join(args.out, 'changes', piece['id'] + '.wav')], check=True)
        s = args.seconds
        rows.append((piece['id'], f'0:{s}:{tonic}:{mode} {s}:{2 * s}:{to_tonic}:{to_mode}'))
    lifts.write_changes(args.out, rows)
    print(f'{len(rows)} pieces with a bridge in the relative key in {args.out}')


if __name__ == '__main__':
    main()
