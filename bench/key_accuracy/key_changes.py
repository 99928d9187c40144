#!/usr/bin/env python3
"""How soon key detection follows a key change: runs `cadora-cli analyze --json` over the
songs of changes.csv (written by make_pop909.py: id and key regions) and, for every change
of key, measures the time from the change until the published key is the new one.

Usage: key_changes.py MUSICDIR [--cli PATH] [--jobs N] [--verbose]
Prints the share of changes followed within 8 s and the median delay (a change never
followed counts as the time to the end of its region).
"""
import argparse, concurrent.futures, json, os, re, statistics, subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
FOLLOW_SECONDS = 8.0


def key_index(tonic_pc, mode):
    """The plug-in's key index: 0 = A major, 1 = A minor, 2 = B flat major, ..."""
    return 2 * ((tonic_pc - 9) % 12) + (1 if mode == 'minor' else 0)


def timeline(cli, wav):
    out = subprocess.run([cli, 'analyze', wav, '--json'], check=True, capture_output=True, text=True).stdout
    points = []
    for line in out.splitlines():
        if '"final": true' in line or '"music": true' not in line:
            continue
        t = re.search(r'"t": ([0-9.]+)', line)
        k = re.search(r'"key": (-?[0-9]+)', line)
        if t and k:
            points.append((float(t.group(1)), int(k.group(1))))
    return points


def delays(regions, points):
    """(time of change, delay or None) for every change of key."""
    found = []
    for before, after in zip(regions, regions[1:]):
        start, end, key = after[0], after[1], key_index(after[2], after[3])
        if key == key_index(before[2], before[3]):
            continue
        hit = next((t for t, k in points if start <= t <= end and k == key), None)
        found.append((start, end, None if hit is None else hit - start))
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('music')
    ap.add_argument('--cli', default=os.path.join(HERE, '..', '..', 'build', 'linux', 'bin', 'Release', 'cadora-cli'))
    ap.add_argument('--jobs', type=int, default=2)
    ap.add_argument('--verbose', action='store_true')
    a = ap.parse_args()
    songs = []
    with open(os.path.join(a.music, 'changes.csv')) as f:
        next(f)
        for line in f:
            sid, text = line.strip().split(',')
            regions = [(float(s), float(e), int(pc), mode) for s, e, pc, mode in (r.split(':') for r in text.split())]
            songs.append((sid, regions))
    run = lambda song: timeline(a.cli, os.path.join(a.music, 'changes', song[0] + '.wav'))
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        timelines = list(pool.map(run, songs))
    followed, waits, count = 0, [], 0
    for (sid, regions), points in zip(songs, timelines):
        for start, end, delay in delays(regions, points):
            count += 1
            wait = delay if delay is not None else end - start
            waits.append(wait)
            followed += 1 if delay is not None and delay <= FOLLOW_SECONDS else 0
            if a.verbose:
                print('%s change at %.1f s: %s' % (sid, start, 'never' if delay is None else '%.1f s' % delay))
    if count:
        print('%d key changes in %d songs: followed within %.0f s %d (%.0f %%), median delay %.1f s'
              % (count, len(songs), FOLLOW_SECONDS, followed, 100.0 * followed / count, statistics.median(waits)))


if __name__ == '__main__':
    main()
