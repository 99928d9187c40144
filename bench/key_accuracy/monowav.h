// A WAV file read as mono samples (the channels averaged), and where its music ends.
#pragma once

#include <string>
#include <vector>

namespace cadora {

bool readMono (const std::string& path, std::vector<double>& mono, int& rate);

// The end of the music: the last quarter second with sound (the files end in silence).
double lastSoundSeconds (const std::vector<double>& mono, int rate);

} // namespace cadora
