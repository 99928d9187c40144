// Decides which key to publish from the evidence of every key step: the end of the best
// path through the 24 keys over all the steps so far (an online Viterbi path), where a
// path earns each step's evidence for the key it is in and pays a penalty for every change
// of key, a smaller one for a lift. A key that is only a little better now and then (the
// relative minor, the dominant, on a few bars that dwell on them) never pays off the
// penalty; a new key that the music has clearly moved to (a bridge in the relative minor, a
// lift for the last chorus) pays it off within a few steps.
#pragma once

#include "keydetect/keymodel.h"

#include <cstdint>

namespace cadora {

// What one change of key costs a path, in units of one step's evidence; chosen with the
// detector's evidence by bench/key_accuracy/sweep_smoother.py.
constexpr double kKeyChangePenalty = 6.0;
// A lift, a move up a semitone or a tone in the same mode (the last chorus of many a pop
// song), costs this share of the penalty. The keys a misreading wanders to (the relative,
// the dominant, the subdominant) are never a lift away from the true key, so a lift can be
// followed sooner without more flicker.
constexpr double kKeyLiftShare = 0.5;

class KeySmoother
{
public:
	explicit KeySmoother (double changePenalty = kKeyChangePenalty) : penalty (changePenalty) {}

	// Forgets every path: the next step starts afresh.
	void reset ();
	// Adds one step's evidence (more is better; a non-finite value counts as 0) and returns
	// the key at the end of the best path, where every change of key costs the penalty and
	// a lift kKeyLiftShare of it. A tie keeps the key returned before, else the lower index.
	int32_t add (const KeyScores& evidence);
	// The key returned by the last add; kNoKey before the first.
	int32_t key () const { return best; }

private:
	double penalty;
	KeyScores path {}; // each key's best path score, relative to the best path's
	int32_t best = kNoKey;
};

} // namespace cadora
