// The fixture module as a real host sees it: a processor class that passes stereo through
// and names the controller class, and a controller whose calls land in the log that
// tests in a real host read.
#include "fixturemodule.h"
#include "platform/threadname.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include "tools/host/blockdata.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace cadora {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Sets CADORA_FIXTURE_LOG, overwriting any earlier value; SetUp and TearDown set it empty, and the
// second test expects nothing to be logged while it is empty.
void setLogVariable (const std::string& value)
{
#if defined(_WIN32)
	_putenv_s ("CADORA_FIXTURE_LOG", value.c_str ());
#else
	setenv ("CADORA_FIXTURE_LOG", value.c_str (), 1);
#endif
}

// A file that does not exist gives no lines, because the first getline already fails; this is how
// a test sees that nothing was logged.
std::vector<std::string> linesOf (const std::string& path)
{
	std::ifstream file (path);
	std::vector<std::string> lines;
	for (std::string line; std::getline (file, line);)
		lines.push_back (line);
	return lines;
}

class FixtureAsPlugIn : public ::testing::Test
{
protected:
	test::FixtureModule module;
	// The log is removed in both SetUp and TearDown, so each test starts without one.
	std::string logPath = ::testing::TempDir () + "fixture_calls.log";

	void SetUp () override
	{
		ASSERT_TRUE (module.loaded ());
		setLogVariable ("");
		std::remove (logPath.c_str ());
	}
	void TearDown () override
	{
		setLogVariable ("");
		std::remove (logPath.c_str ());
	}
};

TEST_F (FixtureAsPlugIn, ProcessorPassesStereoThroughAndNamesTheController)
{
	IComponent* component = module.createProcessor ();
	ASSERT_NE (nullptr, component);
	// A host creates the controller from the class id the processor names.
	TUID controllerId {};
	ASSERT_EQ (kResultOk, component->getControllerClassId (controllerId));
	void* controller = nullptr;
	EXPECT_EQ (kResultOk,
	           module.pluginFactory ()->createInstance (controllerId, IEditController::iid, &controller));
	ASSERT_NE (nullptr, controller);
	static_cast<IEditController*> (controller)->release ();

	FUnknownPtr<IAudioProcessor> processor (component);
	ASSERT_TRUE (processor);

	ProcessSetup setup {kRealtime, kSample32, 64, 44100.0};
	ASSERT_EQ (kResultOk, processor->setupProcessing (setup));
	ASSERT_EQ (kResultOk, component->setActive (true));
	// The outputs start at 9.0, so a process call that wrote nothing would fail the equality
	// checks below.
	std::vector<float> left (64), right (64), outLeft (64, 9.0f), outRight (64, 9.0f);
	for (size_t i = 0; i < left.size (); ++i)
	{
		left[i] = 0.01f * static_cast<float> (i);
		right[i] = -0.02f * static_cast<float> (i);
	}
	float* inputs[] = {left.data (), right.data ()};
	float* outputs[] = {outLeft.data (), outRight.data ()};
	// Two channels of 64 samples, matching the 64-sample block size given to setupProcessing.
	BlockData block (inputs, outputs, 2, 64);
	EXPECT_EQ (kResultOk, processor->process (*block));
	EXPECT_EQ (left, outLeft);
	EXPECT_EQ (right, outRight);

	// The processor is shut down in the order a host uses: deactivate, terminate, release.
	component->setActive (false);
	component->terminate ();
	component->release ();
}

TEST_F (FixtureAsPlugIn, LogsEveryWriteAndReadWithTheCallingModuleFixtureAndThread)
{
	// `other` is made first, so its fixture number is one lower than `controller`'s, which the
	// check on fixtures[1] relies on.
	IEditController* other = module.createController ();
	IEditController* controller = module.createController ();
	ASSERT_NE (nullptr, controller);
	// Each log line ends with the calling thread's name, which is checked against this name.
	platform::nameThisThread ("cadora-w7");

	// This write happens before the variable names a log file, so it must leave no line.
	controller->setParamNormalized (2, 0.25);
	EXPECT_TRUE (linesOf (logPath).empty ()) << "nothing is logged without the variable";

	// From here on there are four logged calls: three writes (the first from `other`) and one
	// read.
	setLogVariable (logPath);
	other->setParamNormalized (2, 0.5);
	controller->setParamNormalized (2, 7.0 / 11);
	controller->setParamNormalized (1, 1.0 / 28);
	const double key = controller->getParamNormalized (2);
	test::FixtureModule::destroyController (controller);
	test::FixtureModule::destroyController (other);

	const auto lines = linesOf (logPath);
	ASSERT_EQ (4u, lines.size ());
	std::vector<int> fixtures;
	struct Expected
	{
		const char* what;
		unsigned id;
		double value;
	} expected[] = {{"write", 2, 0.5}, {"write", 2, 7.0 / 11}, {"write", 1, 1.0 / 28}, {"read", 2, key}};
	for (size_t i = 0; i < lines.size (); ++i)
	{
		std::istringstream line (lines[i]);
		std::string what, caller, thread;
		unsigned id = 0;
		double value = -1;
		int fixture = 0;
		// Each line holds six fields separated by spaces: kind, parameter id, value, calling
		// module, fixture number, thread name.
		line >> what >> id >> value >> caller >> fixture >> thread;
		EXPECT_EQ (expected[i].what, what) << lines[i];
		EXPECT_EQ (expected[i].id, id) << lines[i];
		EXPECT_DOUBLE_EQ (expected[i].value, value) << lines[i];
		// The calls came from this test program, not from the fixture module itself.
		EXPECT_EQ (0u, caller.rfind ("autotune_tests", 0)) << lines[i];
		EXPECT_EQ ("cadora-w7", thread) << lines[i];
		fixtures.push_back (fixture);
	}
	// The first call went to the first controller made, the others to the second.
	EXPECT_GT (fixtures[0], 0);
	EXPECT_EQ (fixtures[0] + 1, fixtures[1]);
	EXPECT_EQ (fixtures[1], fixtures[2]);
	EXPECT_EQ (fixtures[1], fixtures[3]);
	// Reading parameter 2 back gives the 7/11 written to it, and the logged read shows that same
	// value.
	EXPECT_DOUBLE_EQ (7.0 / 11, key);
}

} // namespace
} // namespace cadora
