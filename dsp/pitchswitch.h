// Moves the music between the dry path (Pitch 0, no latency) and the transposer's output (one
// 40 ms block later) without a click or a gap. When a transposition starts, the transposer is
// fed for two of its blocks while the dry music is still heard, so that nothing it held from
// before its pause is left in what it plays, and is then faded in over 10 ms; when Pitch
// returns to 0 it is faded out over 10 ms, fed until then, and then no longer run. A
// transposition asked for from the first block after configure is heard at once, as the
// transposer then starts from silence. Audio thread only; no allocation.
#pragma once

namespace cadora {

class PitchSwitch
{
public:
	// transposerLatency in samples; called at activation.
	void configure (int transposerLatency, double sampleRate);
	// Called once per block before the output is made: true when the transposer runs this block.
	bool begin (int semitones);
	// The transposition the transposer runs at: the asked one, or the last one while it fades out.
	int transposition () const { return held; }
	// Blends the transposer's output `wet` (overwritten) with the dry input, sample by sample.
	void blend (const float* dryLeft, const float* dryRight, float* wetLeft, float* wetRight, int numSamples);
	// The transposer could not run (a block longer than its buffers): the dry music is heard.
	void abandon ();

private:
	int readyAt = 0;   // samples the transposer is fed before it is heard
	int warm = 0;      // samples fed since it resumed
	float step = 1.0f; // per-sample change of the blend
	float wet = 0.0f;  // share of the transposer's output
	int target = 0;    // semitones asked for in this block
	int held = 0;      // semitones the transposer runs at
	bool feeding = false;
	bool firstBlock = true;
};

} // namespace cadora
