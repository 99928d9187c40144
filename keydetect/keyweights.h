// The key model's weights, one per kind of evidence (keyevidence.h), fitted by
// bench/key_accuracy/fit_key_weights.py to the development music: a softmax regression
// over the 24 keys of the evidence at key steps all through each piece.
#pragma once

#include "keydetect/keyevidence.h"

namespace cadora {

constexpr KeyEvidence kKeyWeights = {
    5.9906,  // kProfileFit
    -1.0135, // kBassFit
    2.7910,  // kBassOnTonic
    1.7991,  // kCadences
    5.3599,  // kTonicChord
    1.8140,  // kDominantChord
    0.9079,  // kSubdominantChord
    2.0645,  // kOpeningFit
    0.7660,  // kMinorMode
};

} // namespace cadora
