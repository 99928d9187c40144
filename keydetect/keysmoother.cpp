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
	for (int32_t k = 0; k < kKeyCount; ++k)
		path[k] = (std::isfinite (evidence[k]) ? evidence[k] : 0.0) + std::max (path[k], changeFromBest);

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
