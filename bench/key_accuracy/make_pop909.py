#!/usr/bin/env python3
"""Renders POP909 songs (../shared/data/pop909) for key detection: the piano arrangement
with its sung line on a voice-like General-MIDI program, through fluidsynth, 44.1 kHz 16-bit
stereo, peak-normalised to -1 dBFS.

Songs that stay in one key are cut to their first SECONDS and listed in labels.csv (id,
tonic_pc, mode, bpm), as key_accuracy reads it; songs that change key are rendered whole
into changes/ and listed in changes.csv (id and its key regions: start s, end s, key), for
following key changes.

Usage: make_pop909.py OUTDIR [--first N] [--last N] [--seconds S] [--jobs J]
Needs: apt-get install fluidsynth fluid-soundfont-gm sox
"""
import argparse, concurrent.futures, os, statistics, subprocess, tarfile, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TARBALL = os.path.join(HERE, '..', '..', '..', 'shared', 'data', 'pop909', 'pop909-dev.tar.xz')
SOUNDFONT = '/usr/share/sounds/sf2/FluidR3_GM.sf2'
NOTES = {'C': 0, 'D': 2, 'E': 4, 'F': 5, 'G': 7, 'A': 9, 'B': 11}
VOICE_OOHS = 53  # General MIDI program, counted from 0


def tonic_pc(name):
    pc = NOTES[name[0]]
    for accidental in name[1:]:
        pc += 1 if accidental == '#' else -1
    return pc % 12


def key_regions(song_dir):
    regions = []
    with open(os.path.join(song_dir, 'key_audio.txt')) as f:
        for line in f:
            start, end, key = line.split()
            tonic, mode = key.split(':')
            regions.append((float(start), float(end), tonic_pc(tonic), 'minor' if mode == 'min' else 'major'))
    return regions


def tempo(song_dir):
    with open(os.path.join(song_dir, 'beat_midi.txt')) as f:
        beats = [float(line.split()[0]) for line in f if line.strip()]
    gaps = [b - a for a, b in zip(beats, beats[1:])]
    return round(60.0 / statistics.median(gaps), 1) if gaps else 0.0


def with_voice(midi):
    """The MIDI file with the MELODY track's opening program change set to a voice."""
    data = bytearray(midi)
    track = data.find(b'MELODY')
    at = data.find(b'\x00\xc0\x00', track) if track >= 0 else -1
    if at >= 0:
        data[at + 2] = VOICE_OOHS
    return bytes(data)


def render(midi_path, wav_path, seconds):
    with tempfile.TemporaryDirectory() as tmp:
        voiced = os.path.join(tmp, 'song.mid')
        with open(midi_path, 'rb') as f, open(voiced, 'wb') as g:
            g.write(with_voice(f.read()))
        raw = os.path.join(tmp, 'raw.wav')
        subprocess.run(['fluidsynth', '-ni', '-g', '0.6', '-F', raw, '-r', '44100', '-T', 'wav', '-O', 'float',
                        SOUNDFONT, voiced], check=True, capture_output=True)
        cut = ['trim', '0', str(seconds)] if seconds else []
        subprocess.run(['sox', '-D', '-V1', raw, '-b', '16', wav_path] + cut + ['highpass', '20', 'gain', '-n', '-1'],
                       check=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('out')
    ap.add_argument('--first', type=int, default=1)
    ap.add_argument('--last', type=int, default=600)
    ap.add_argument('--seconds', type=float, default=90.0)
    ap.add_argument('--jobs', type=int, default=2)
    ap.add_argument('--tarball', default=TARBALL)
    a = ap.parse_args()
    src = os.path.join(a.out, 'src')
    if not os.path.isdir(os.path.join(src, 'dev')):
        os.makedirs(src, exist_ok=True)
        with tarfile.open(a.tarball) as t:
            t.extractall(src)
    os.makedirs(os.path.join(a.out, 'wav'), exist_ok=True)
    os.makedirs(os.path.join(a.out, 'changes'), exist_ok=True)
    single, changing, jobs = [], [], []
    for n in range(a.first, a.last + 1):
        song = os.path.join(src, 'dev', '%03d' % n)
        if not os.path.isdir(song):
            continue
        regions = key_regions(song)
        sid = 'pop%03d' % n
        midi = os.path.join(song, '%03d.mid' % n)
        if len(regions) == 1:
            single.append((sid, regions[0][2], regions[0][3], tempo(song)))
            jobs.append((midi, os.path.join(a.out, 'wav', sid + '.wav'), a.seconds))
        else:
            changing.append((sid, regions))
            jobs.append((midi, os.path.join(a.out, 'changes', sid + '.wav'), 0))
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        list(pool.map(lambda j: render(*j), jobs))
    with open(os.path.join(a.out, 'labels.csv'), 'w') as f:
        f.write('id,tonic_pc,mode,bpm\n')
        for sid, pc, mode, bpm in single:
            f.write('%s,%d,%s,%.1f\n' % (sid, pc, mode, bpm))
    with open(os.path.join(a.out, 'changes.csv'), 'w') as f:
        f.write('id,regions\n')
        for sid, regions in changing:
            f.write('%s,%s\n' % (sid, ' '.join('%.2f:%.2f:%d:%s' % r for r in regions)))
    print('%d one-key songs, %d that change key, in %s' % (len(single), len(changing), a.out))


if __name__ == '__main__':
    main()
