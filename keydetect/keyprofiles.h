// How well a pitch-class profile fits each key: its correlation with the key's major or
// minor tone profile, rotated to the key's tonic. A minor key has two profiles, natural and
// with the raised seventh, and counts the better fit.
#pragma once

#include "keydetect/chromagram.h"
#include "keydetect/keymodel.h"

#include <cstdint>

namespace cadora {

// Correlation of `chroma` with the profile of key index k (for a minor key, the better of
// its two profiles), -1..1.
double keyCorrelation (const PitchClassLevels& chroma, int32_t k);

} // namespace cadora
