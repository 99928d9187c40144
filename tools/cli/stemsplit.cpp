/*
 * Measures how much of a processed stereo output is explained by the lead and by the backing. It
 * takes short-time spectra of the four reference channels and of each output channel, then fits
 * each output bin over all frames by complex least squares against the four references in that
 * bin. StemReferences computes the reference spectrograms, per-bin Gram matrices and input
 * energies once, so split only builds the right-hand sides, solves them and sums the fitted lead,
 * backing and residual energies. The sums run over bins, frames and both output channels.
 */
#include "tools/cli/stemsplit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

namespace cadora::cli {
namespace {

using Complex = std::complex<double>;
// 8192-sample frames with a 4096 hop overlap by half; a signal shorter than 8192 samples yields no
// frames, so all energies stay zero.
constexpr std::size_t kFrame = 8192;
constexpr std::size_t kHop = 4096;
constexpr int kRegressors = 4; // lead left, lead right, backing left, backing right

// In-place iterative radix-2 transform; the size must be a power of two, which kFrame is. The
// first loop applies the bit-reversal permutation, with j holding the reversed index of i.
void fft (std::vector<Complex>& a)
{
	const std::size_t n = a.size ();
	for (std::size_t i = 1, j = 0; i < n; ++i)
	{
		std::size_t bit = n >> 1;
		for (; j & bit; bit >>= 1)
			j ^= bit;
		j ^= bit;
		if (i < j)
			std::swap (a[i], a[j]);
	}
	for (std::size_t len = 2; len <= n; len <<= 1)
	{
		// The negative angle makes this the forward transform, and no scaling is applied.
		const double angle = -2.0 * 3.141592653589793 / static_cast<double> (len);
		const Complex step (std::cos (angle), std::sin (angle));
		for (std::size_t i = 0; i < n; i += len)
		{
			Complex w (1.0);
			for (std::size_t k = 0; k < len / 2; ++k, w *= step)
			{
				const Complex u = a[i + k];
				const Complex v = a[i + k + len / 2] * w;
				a[i + k] = u + v;
				a[i + k + len / 2] = u - v;
			}
		}
	}
}

// Spectrogram: frames x (kFrame / 2 + 1) bins, Hann-windowed.
std::vector<std::vector<Complex>> spectrogram (const std::vector<float>& x)
{
	std::vector<double> window (kFrame);
	for (std::size_t i = 0; i < kFrame; ++i)
		window[i] = 0.5 - 0.5 * std::cos (2.0 * 3.141592653589793 * static_cast<double> (i) / kFrame);
	std::vector<std::vector<Complex>> frames;
	std::vector<Complex> buffer (kFrame);
	for (std::size_t start = 0; start + kFrame <= x.size (); start += kHop)
	{
		for (std::size_t i = 0; i < kFrame; ++i)
			buffer[i] = window[i] * x[start + i];
		fft (buffer);
		// Only bins 0 to kFrame/2 (4097 bins) are kept, since the real input's other half mirrors
		// them.
		frames.emplace_back (buffer.begin (), buffer.begin () + kFrame / 2 + 1);
	}
	return frames;
}

// Solves the Hermitian system a x = b (kRegressors unknowns) by Gaussian elimination with a
// small ridge, so that a silent regressor gets a zero coefficient instead of a division by 0.
std::array<Complex, kRegressors> solve (std::array<std::array<Complex, kRegressors>, kRegressors> a,
                                        std::array<Complex, kRegressors> b)
{
	// The ridge is 1e-9 of the diagonal's sum, plus 1e-30 so that an all-zero matrix still has
	// nonzero pivots.
	double trace = 0.0;
	for (int i = 0; i < kRegressors; ++i)
		trace += a[i][i].real ();
	for (int i = 0; i < kRegressors; ++i)
		a[i][i] += 1e-9 * trace + 1e-30;
	for (int col = 0; col < kRegressors; ++col)
	{
		// Partial pivoting: the row with the largest magnitude in this column becomes the pivot.
		int pivot = col;
		for (int r = col + 1; r < kRegressors; ++r)
			if (std::abs (a[r][col]) > std::abs (a[pivot][col]))
				pivot = r;
		std::swap (a[col], a[pivot]);
		std::swap (b[col], b[pivot]);
		for (int r = col + 1; r < kRegressors; ++r)
		{
			const Complex f = a[r][col] / a[col][col];
			for (int c = col; c < kRegressors; ++c)
				a[r][c] -= f * a[col][c];
			b[r] -= f * b[col];
		}
	}
	std::array<Complex, kRegressors> x {};
	// Back substitution on the upper-triangular system.
	for (int r = kRegressors - 1; r >= 0; --r)
	{
		Complex sum = b[r];
		for (int c = r + 1; c < kRegressors; ++c)
			sum -= a[r][c] * x[c];
		x[r] = sum / a[r][r];
	}
	return x;
}

} // namespace

using Spectrogram = std::vector<std::vector<Complex>>;
using Gram = std::array<std::array<Complex, kRegressors>, kRegressors>;

struct StemReferences::Data
{
	std::array<Spectrogram, kRegressors> refs;
	std::vector<Gram> grams; // per bin
	double leadIn = 0, backingIn = 0;
};

StemReferences::StemReferences (const Stereo& lead, const Stereo& backing)
{
	auto d = std::make_shared<Data> ();
	d->refs = {spectrogram (lead.left), spectrogram (lead.right), spectrogram (backing.left),
	           spectrogram (backing.right)};
	// The frame count comes from the lead's left channel, so all four references are assumed to
	// have equal length.
	const std::size_t frames = d->refs[0].size ();
	const std::size_t bins = kFrame / 2 + 1;
	d->grams.assign (bins, Gram {});
	for (std::size_t k = 0; k < bins; ++k)
		for (std::size_t t = 0; t < frames; ++t)
		{
			for (int i = 0; i < kRegressors; ++i)
				for (int j = 0; j < kRegressors; ++j)
					d->grams[k][i][j] += std::conj (d->refs[i][t][k]) * d->refs[j][t][k];
			// Input energies are summed in the spectral domain, the same measure as the split's
			// outputs, so their ratios are comparable.
			d->leadIn += std::norm (d->refs[0][t][k]) + std::norm (d->refs[1][t][k]);
			d->backingIn += std::norm (d->refs[2][t][k]) + std::norm (d->refs[3][t][k]);
		}
	data = d;
}

SplitEnergies StemReferences::split (const Stereo& output) const
{
	const auto& refs = data->refs;
	const std::array<Spectrogram, 2> outs = {spectrogram (output.left), spectrogram (output.right)};
	SplitEnergies e;
	e.leadIn = data->leadIn;
	e.backingIn = data->backingIn;
	// Frames beyond the shortest of the outputs and references are ignored.
	const std::size_t frames = std::min ({outs[0].size (), outs[1].size (), refs[0].size ()});
	const std::size_t bins = kFrame / 2 + 1;
	for (std::size_t k = 0; k < bins; ++k)
		for (const auto& out : outs)
		{
			std::array<Complex, kRegressors> rhs {};
			for (std::size_t t = 0; t < frames; ++t)
				for (int i = 0; i < kRegressors; ++i)
					rhs[i] += std::conj (refs[i][t][k]) * out[t][k];
			// solve takes its arguments by value, so the stored Gram matrix is not changed by the
			// elimination.
			const auto coef = solve (data->grams[k], rhs);
			for (std::size_t t = 0; t < frames; ++t)
			{
				// Coefficients 0 and 1 weight the lead's channels and 2 and 3 the backing's; each
				// output channel is fitted to all four.
				const Complex leadPart = coef[0] * refs[0][t][k] + coef[1] * refs[1][t][k];
				const Complex backingPart = coef[2] * refs[2][t][k] + coef[3] * refs[3][t][k];
				e.leadOut += std::norm (leadPart);
				e.backingOut += std::norm (backingPart);
				// The residual is what no combination of the four references in this bin explains.
				e.residual += std::norm (out[t][k] - leadPart - backingPart);
			}
		}
	return e;
}

SplitEnergies splitByStems (const Stereo& output, const Stereo& lead, const Stereo& backing)
{
	// The references are rebuilt on each call; a kept StemReferences can split several outputs
	// against the same stems.
	return StemReferences (lead, backing).split (output);
}

} // namespace cadora::cli
