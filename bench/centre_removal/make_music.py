#!/usr/bin/env python3
"""More test music with stems for the centre-removal benchmark.

Uses the test-music generator (gen_corpus.py, in TEST_MUSIC_DIR) for the notes and renders with
its render.sh, but gives every piece stems and a harder stage than its own centre layout:
  - the lead panned centre with a stereo reverb send drawn from 40..90 (the generator uses 30);
  - the accompaniment with one instrument panned wide (16..30 or 98..112) and, when there are two,
    one near the centre (46..56 or 72..82);
  - a centred bass and a drum kit (kick in the centre) in every piece.
Writes OUT/midi, OUT/wav (after render.sh) and OUT/labels.csv with the stage of each piece.

Usage: make_music.py OUT --generator TEST_MUSIC_DIR [--per-key N] [--seed S] [--jobs J]
"""
import argparse, csv, os, random, subprocess, sys


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('out')
    ap.add_argument('--generator', required=True, help='folder of gen_corpus.py and render.sh')
    ap.add_argument('--per-key', type=int, default=1)
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--jobs', type=int, default=2)
    a = ap.parse_args()
    sys.path.insert(0, a.generator)
    import gen_corpus as g

    stage = {}
    plain_setup = g.setup

    def staged_setup(ch, program, pan, vol, reverb, chorus):
        s = stage['now']
        if ch == 0:
            return plain_setup(ch, program, 64, vol, s['lead_reverb'], chorus)
        if ch in (1, 2):
            return plain_setup(ch, program, s['acc_pans'][ch - 1], vol, reverb, chorus)
        return plain_setup(ch, program, 64, vol, reverb, chorus)  # bass and drums centred

    g.setup = staged_setup
    rng = random.Random(a.seed * 7919 + 17)
    out = os.path.abspath(a.out)
    md = os.path.join(out, 'midi')
    os.makedirs(md, exist_ok=True)
    rows = []
    for p in g.plan_corpus(a.per_key, a.seed):
        p['layout'] = 'centre'
        if p['drums'] == 'none':
            p['drums'] = 'ballad' if p['bpm'] < 95 else 'pop'
        wide = rng.choice([rng.randint(16, 30), rng.randint(98, 112)])
        near = rng.choice([rng.randint(46, 56), rng.randint(72, 82)])
        pans = [wide, near] if len(p['acc']) == 2 else [rng.choice([wide, near])]
        stage['now'] = dict(lead_reverb=rng.randint(40, 90), acc_pans=pans + [64])
        meta, lead, backing, bpm_exact, dur = g.build_piece(p)
        g.write_midi(os.path.join(md, p['id'] + '.mid'), meta + lead + backing)
        g.write_midi(os.path.join(md, p['id'] + '_lead.mid'), meta + lead)
        g.write_midi(os.path.join(md, p['id'] + '_backing.mid'), meta + backing)
        rows.append(dict(id=p['id'], key=g.PC_NAMES[p['tonic']] + ' ' + p['mode'], bpm=round(bpm_exact, 4),
                         duration_s=round(dur, 2), lead=p['lead'], accompaniment='+'.join(p['acc']),
                         acc_pans='/'.join(str(x) for x in pans), lead_reverb=stage['now']['lead_reverb'],
                         bass=p['bass'], drums=p['drums'], layout='centre', stems=1))
    with open(os.path.join(out, 'labels.csv'), 'w', newline='') as f:
        w = csv.DictWriter(f, fieldnames=list(rows[0]), lineterminator='\n')
        w.writeheader()
        w.writerows(rows)
    subprocess.run(['bash', os.path.join(a.generator, 'render.sh'), str(a.jobs)], env=dict(os.environ, OUT=out),
                   check=True)


if __name__ == '__main__':
    main()
