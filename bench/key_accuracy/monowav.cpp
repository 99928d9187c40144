/*
 * Reads a sound file through libsndfile into one channel by averaging its channels per frame, and
 * finds where sound stops by scanning back from the end in quarter-second blocks.
 */
#include "monowav.h"

#include <sndfile.h>

namespace cadora {

bool readMono (const std::string& path, std::vector<double>& mono, int& rate)
{
	SF_INFO info {};
	SNDFILE* file = sf_open (path.c_str (), SFM_READ, &info);
	if (!file)
		return false;
	std::vector<double> frames (static_cast<size_t> (info.frames) * info.channels);
	sf_readf_double (file, frames.data (), info.frames);
	sf_close (file);
	mono.assign (static_cast<size_t> (info.frames), 0.0);
	for (size_t i = 0; i < mono.size (); ++i)
		for (int c = 0; c < info.channels; ++c)
			mono[i] += frames[i * info.channels + c] / info.channels;
	rate = info.samplerate;
	return true;
}

double lastSoundSeconds (const std::vector<double>& mono, int rate)
{
	const size_t quarter = static_cast<size_t> (rate / 4);
	// Blocks are aligned to the file's end; at 48000 Hz each is 12000 samples, and a file shorter
	// than one block gives 0.
	for (size_t end = mono.size (); end >= quarter; end -= quarter)
	{
		double sum = 0.0;
		for (size_t i = end - quarter; i < end; ++i)
			sum += mono[i] * mono[i];
		if (sum / quarter >= 1e-5)
			return static_cast<double> (end) / rate;
	}
	return 0.0;
}

} // namespace cadora
