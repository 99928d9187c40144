#!/usr/bin/env bash
# Copies a key_accuracy music directory (labels.csv, wav/) with every piece played CENTS
# away from its tuning (sox speed: the tempo moves with it, by 3 % at most for 50 cents).
# Usage: detune.sh SRCDIR OUTDIR CENTS
set -euo pipefail
src=${1:?usage: detune.sh SRCDIR OUTDIR CENTS}; out=${2:?}; cents=${3:?}
mkdir -p "$out/wav"
cp "$src/labels.csv" "$out/labels.csv"
for wav in "$src"/wav/*.wav; do
  case $wav in *_lead.wav|*_backing.wav) continue ;; esac
  sox -D -V1 "$wav" "$out/wav/$(basename "$wav")" speed "${cents}c"
done
