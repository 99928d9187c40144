/*
 * Runs one Viterbi step per add over the 24 path scores, then shifts every score so the best path
 * sits at 0.
 */
#include "keydetect/keysmoother.h"

#include <algorithm>
#include <cmath>

namespace cadora {

void KeySmoother::reset ()
{
	path.fill (0.0);
	best = kNoKey;
}

int32_t KeySmoother::add (const KeyScores& evidence)
{
	// The path scores are kept relative to the best one, which is 0.
	const double changeFromBest = -penalty;
	const double lift = kKeyLiftShare * penalty;
	const KeyScores before = path;
	for (int32_t k = 0; k < kKeyCount; ++k)
	{
		// A lift comes from the same mode one or two semitones below and pays only kKeyLiftShare
		// of the penalty.
		const double liftedFrom = std::max (before[transposedKey (k, -1)], before[transposedKey (k, -2)]);
		const double from = std::max ({before[k], changeFromBest, liftedFrom - lift});
		path[k] = (std::isfinite (evidence[k]) ? evidence[k] : 0.0) + from;
	}

	// Seeding with the previous best keeps it on a tie, since only a strictly greater score
	// replaces it.
	int32_t top = best >= 0 ? best : 0;
	for (int32_t k = 0; k < kKeyCount; ++k)
		if (path[k] > path[top])
			top = k;
	const double topScore = path[top];
	for (double& score : path)
		score -= topScore;
	best = top;
	return best;
}

} // namespace cadora
