// The key model's weights, one per kind of evidence (keyevidence.h): a softmax regression
// over the 24 keys of the evidence at every key step of the development music (generated
// pieces, MMA charts, POP909 songs), each source weighing the same. Made by
//   key_evidence DIR --every 0.45 --recent 6 > NAME.csv          (for each source)
//   bench/key_accuracy/fit_key_weights.py NAME=NAME.csv ... --header keydetect/keyweights.h
// by the fitter as it was before its line search, which stopped three Newton steps short
// of the fit. The converged fit, on more development music, read keys no better on music
// kept out of it (better on one source, worse on another), so these stay until a fit does.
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
