#!/usr/bin/env node
// Essentia's KeyExtractor (essentia.js, a reference only: nothing of it enters the plug-in)
// over the music key_accuracy reads (MUSIC_DIR/labels.csv, MUSIC_DIR/wav/ID.wav), at the
// same checkpoints: the key of the first 5, 10 and 20 s and of the whole piece, each
// analysed offline. Prints CSV for `key_accuracy MUSIC_DIR --keys FILE`:
//   id,5 s,10 s,20 s,end      each key as ROOT:MODE, ROOT 0..11 from C, MODE major|minor
// Usage: npm ci --prefix bench/essentia_key
//        node bench/essentia_key/essentia_key.js MUSIC_DIR [--profile bgate|edma|...] > keys.csv
'use strict';
const fs = require('fs');
const path = require('path');
const { Essentia, EssentiaWASM } = require('essentia.js');

const CHECKPOINT_SECONDS = [5, 10, 20];
const NOTES = { C: 0, D: 2, E: 4, F: 5, G: 7, A: 9, B: 11 };

function parseArgs(argv) {
  const options = { music: null, profile: 'bgate' };
  for (let i = 2; i < argv.length; ++i) {
    if (argv[i] === '--profile' && i + 1 < argv.length) options.profile = argv[++i];
    else options.music = argv[i];
  }
  if (!options.music) {
    process.stderr.write('usage: essentia_key.js MUSIC_DIR [--profile NAME]\n');
    process.exit(2);
  }
  return options;
}

// The ids of labels.csv, in its order (first column, header skipped).
function pieceIds(musicDir) {
  const lines = fs.readFileSync(path.join(musicDir, 'labels.csv'), 'utf8').split('\n');
  return lines.slice(1).map((line) => line.split(',')[0].trim()).filter((id) => id.length > 0);
}

// Mono samples and rate of a PCM WAV file (16-bit integer or 32-bit float), channels averaged.
function readWav(file) {
  const data = fs.readFileSync(file);
  if (data.toString('ascii', 0, 4) !== 'RIFF' || data.toString('ascii', 8, 12) !== 'WAVE')
    throw new Error(`${file}: not a RIFF WAVE file`);
  let format = null;
  for (let at = 12; at + 8 <= data.length; ) {
    const id = data.toString('ascii', at, at + 4);
    const size = data.readUInt32LE(at + 4);
    const body = at + 8;
    if (id === 'fmt ') {
      format = {
        code: data.readUInt16LE(body),
        channels: data.readUInt16LE(body + 2),
        rate: data.readUInt32LE(body + 4),
        bits: data.readUInt16LE(body + 14),
      };
    } else if (id === 'data' && format) {
      return { rate: format.rate, samples: decode(data, body, Math.min(size, data.length - body), format, file) };
    }
    at = body + size + (size & 1);
  }
  throw new Error(`${file}: no fmt and data chunks`);
}

function decode(data, start, bytes, format, file) {
  const width = format.bits / 8;
  const frames = Math.floor(bytes / (width * format.channels));
  const mono = new Float32Array(frames);
  const read =
    format.bits === 16 ? (at) => data.readInt16LE(at) / 32768
    : format.bits === 32 && format.code === 3 ? (at) => data.readFloatLE(at)
    : null;
  if (!read) throw new Error(`${file}: ${format.bits}-bit format ${format.code} is not read here`);
  for (let f = 0, at = start; f < frames; ++f) {
    let sum = 0;
    for (let c = 0; c < format.channels; ++c, at += width) sum += read(at);
    mono[f] = sum / format.channels;
  }
  return mono;
}

function keyOf(essentia, samples, rate, profile) {
  const vector = essentia.arrayToVector(samples);
  const found = essentia.KeyExtractor(vector, true, 4096, 4096, 12, 3500, 60, 25, 0.2, profile, rate);
  vector.delete();
  let root = NOTES[found.key[0]];
  if (found.key[1] === '#') root += 1;
  if (found.key[1] === 'b') root -= 1;
  return `${(root + 12) % 12}:${found.scale === 'minor' ? 'minor' : 'major'}`;
}

function main() {
  const options = parseArgs(process.argv);
  const essentia = new Essentia(EssentiaWASM);
  process.stdout.write('id,5 s,10 s,20 s,end\n');
  for (const id of pieceIds(options.music)) {
    const { rate, samples } = readWav(path.join(options.music, 'wav', `${id}.wav`));
    const keys = CHECKPOINT_SECONDS.map((s) =>
      keyOf(essentia, samples.subarray(0, Math.min(samples.length, Math.round(s * rate))), rate, options.profile));
    keys.push(keyOf(essentia, samples, rate, options.profile));
    process.stdout.write(`${id},${keys.join(',')}\n`);
  }
}

main();
