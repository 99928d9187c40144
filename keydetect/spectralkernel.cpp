/*
 * Builds a sparse list of (bin, band, weight) entries once for a given rate, frame length and
 * tuning, so apply only has to sum weighted magnitudes for each frame.
 */
#include "keydetect/spectralkernel.h"

#include "dsp/mathconstants.h"

#include <cmath>

namespace cadora {

SpectralKernel::SpectralKernel (double sampleRate, size_t frameLength, double tuningSemitones)
{
	// Bin 0 is skipped because log2 of 0 Hz is undefined.
	for (size_t bin = 1; bin <= frameLength / 2; ++bin)
	{
		const double hz = static_cast<double> (bin) * sampleRate / static_cast<double> (frameLength);
		const double semitones = 12.0 * std::log2 (hz / kLowestBandHz) - tuningSemitones;
		// A bin between -1 and 0 semitones feeds only band 0, and one in the top band's last
		// semitone feeds only that band.
		if (semitones <= -1.0 || semitones >= static_cast<double> (kBandCount))
			continue;
		const double below = std::floor (semitones);
		const double fraction = semitones - below;
		// The cos² kept here and the sin² given to the upper band always sum to 1: a bin a quarter
		// semitone above a band gives cos²(π/8) ≈ 0.854 to that band and 0.146 to the next.
		const double shareBelow = std::cos (kHalfPi * fraction);
		const int lower = static_cast<int> (below);
		if (lower >= 0)
			entries.push_back (
			    {static_cast<uint32_t> (bin), static_cast<uint32_t> (lower), shareBelow * shareBelow});
		if (lower + 1 < kBandCount)
			entries.push_back ({static_cast<uint32_t> (bin), static_cast<uint32_t> (lower + 1),
			                    1.0 - shareBelow * shareBelow});
	}
}

void SpectralKernel::apply (const double* magnitudes, BandLevels& bands) const
{
	bands.fill (0.0);
	for (const Entry& e : entries)
		bands[e.band] += e.weight * magnitudes[e.bin];
}

} // namespace cadora
