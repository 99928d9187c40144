// Splits a processed stereo mix into the parts of two reference stems and a residual, per
// frequency bin: over all short-time frames of a piece, each output channel's bin is fitted by
// least squares as a complex combination of both channels of both stems at that bin. What the
// fit cannot explain (time-varying gains, distortion, smeared transients) is the residual.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace cadora::cli {

struct Stereo
{
	std::vector<float> left, right;
	std::size_t frames () const { return left.size (); }
};

struct SplitEnergies
{
	double leadIn = 0, backingIn = 0;   // energy of the reference stems
	double leadOut = 0, backingOut = 0; // energy of their fitted parts in the output
	double residual = 0;                // energy the fit leaves
};

// The stems' short-time spectra and their products per bin, computed once for any number of
// outputs made from the same stems.
class StemReferences
{
public:
	StemReferences (const Stereo& lead, const Stereo& backing);
	// Energies are summed over both channels, all bins and frames.
	SplitEnergies split (const Stereo& output) const;

private:
	struct Data;
	std::shared_ptr<const Data> data;
};

// One output against its stems (all of one length).
SplitEnergies splitByStems (const Stereo& output, const Stereo& lead, const Stereo& backing);

} // namespace cadora::cli
