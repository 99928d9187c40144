#!/usr/bin/env python3
"""Makes key-change music from a key_accuracy music directory: each piece's first SECONDS
(default 24) played as it is, then again a semitone or a tone higher (alternately), as a
song lifts its key for the last chorus. Writes OUTDIR/changes/ID.wav and changes.csv in the
form key_changes.py reads (id, key regions start:end:tonic_pc:mode).

Usage: make_lifts.py SRCDIR OUTDIR [--seconds S]
Needs: apt-get install sox
"""
import argparse, csv, os, subprocess, tempfile


def write_changes(out, rows):
    """OUT/changes.csv from (id, regions) rows, as key_changes.py reads it."""
    with open(os.path.join(out, 'changes.csv'), 'w') as f:
        f.write('id,regions\n')
        for row in rows:
            f.write(','.join(row) + '\n')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('src')
    parser.add_argument('out')
    parser.add_argument('--seconds', type=float, default=24.0)
    args = parser.parse_args()
    os.makedirs(os.path.join(args.out, 'changes'), exist_ok=True)
    rows = []
    with open(os.path.join(args.src, 'labels.csv')) as f:
        for n, label in enumerate(csv.DictReader(f)):
            wav = os.path.join(args.src, 'wav', label['id'] + '.wav')
            if float(label['duration_s']) < args.seconds:
                continue
            lift = 1 + n % 2
            with tempfile.TemporaryDirectory() as tmp:
                first = os.path.join(tmp, 'first.wav')
                lifted = os.path.join(tmp, 'lifted.wav')
                subprocess.run(['sox', '-D', '-V1', wav, first, 'trim', '0', str(args.seconds)], check=True)
                subprocess.run(['sox', '-D', '-V1', first, lifted, 'pitch', str(100 * lift)], check=True)
                subprocess.run(['sox', '-D', '-V1', first, lifted,
                                os.path.join(args.out, 'changes', label['id'] + '.wav')], check=True)
            tonic, mode, s = int(label['tonic_pc']), label['mode'], args.seconds
            rows.append((label['id'], f'0:{s}:{tonic}:{mode} {s}:{2 * s}:{(tonic + lift) % 12}:{mode}'))
    write_changes(args.out, rows)
    print(f'{len(rows)} pieces with a key lift in {args.out}')


if __name__ == '__main__':
    main()
