#include "autotune/autotunelink.h"
#include "fakeprocess.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace cadora {
namespace {

using test::FakeProcess;
using test::FixtureController;

constexpr int64_t kMs = 1'000'000;

class Link : public ::testing::Test
{
protected:
	ManualClock clock;
	FakeProcess process;
	AutoTuneLink link {clock, process};

	void TearDown () override { FixtureController::faultOnWrite () = false; }

	void tickAfter (int64_t ns)
	{
		clock.advance (ns);
		link.tick ();
	}
	double valueOf (FixtureController* c, uint32_t id) { return c->getParamNormalized (id); }
};

// The throw-away carries the live controller's word and answers as well, and lies lower in
// the scanned memory: only its exclusion keeps the link off it (a link to it would write
// into an object the link itself releases).
TEST_F (Link, FirstTickFindsTheLiveControllerNotTheThrowAway)
{
	FixtureController* live = process.placeController (4096);
	process.factory.throwAwayPlace = process.arena + 1024;
	link.tick ();
	EXPECT_TRUE (link.isConnected ());
	EXPECT_EQ (live, link.linkedController ());
	EXPECT_EQ (0, link.linkedRow ());
	EXPECT_EQ (1, process.factory.created);
	ASSERT_NE (nullptr, process.factory.placedThrowAway);
	EXPECT_EQ (1u, process.factory.placedThrowAway->getRefCount ()) << "released once by the link";
	process.destroyController (process.factory.placedThrowAway);
	process.destroyController (live);
}

// A controller object inside the auto-tune module's own image (a static one) is never taken:
// the image is the module's, not the host's heap.
TEST_F (Link, NothingInsideTheCandidateImageIsTaken)
{
	process.imageIsListed ();
	FixtureController* inImage = FakeProcess::placeAt (process.image + 512);
	FixtureController* live = process.placeController (4096);
	link.tick ();
	EXPECT_EQ (live, link.linkedController ());
	process.destroyController (live);
	process.destroyController (inImage);
}

// The scanning thread's own stack holds stale copies of the words it compared, and here a
// whole answering controller: the region of the stack is never scanned.
TEST_F (Link, TheScanningThreadsOwnStackIsNeverScanned)
{
	process.scanOwnStack = true;
	ASSERT_NE (0u, FakeProcess::ownStackRegion ().size);
	alignas (64) unsigned char onStack[sizeof (FixtureController)];
	FixtureController* stacked = FakeProcess::placeAt (onStack);
	link.tick ();
	EXPECT_FALSE (link.isConnected ());
	EXPECT_EQ (nullptr, link.linkedController ());
	FixtureController* live = process.placeController (4096);
	tickAfter (5000 * kMs);
	EXPECT_EQ (live, link.linkedController ()) << "the arena after the stack is still scanned";
	process.destroyController (live);
	process.destroyController (stacked);
}

// An auto-tune removed and inserted again, or replaced by another, gets the current key and
// retune as soon as it is linked, not only once the song's key changes.
TEST_F (Link, EveryNewLinkGetsTheCurrentKeyAndHardness)
{
	const struct
	{
		const char* label;
		bool gap; // the old one is gone a while before the new one comes
	} cases[] = {{"removed, then inserted again", true}, {"replaced by another", false}};
	for (const auto& c : cases)
	{
		ManualClock caseClock;
		FakeProcess caseProcess;
		AutoTuneLink caseLink (caseClock, caseProcess);
		FixtureController* first = caseProcess.placeController (4096);
		caseLink.setHardness (0.3);
		caseLink.setKey (7, true);
		caseLink.tick ();
		ASSERT_EQ (first, caseLink.linkedController ()) << c.label;
		FixtureController* second = nullptr;
		if (!c.gap)
			second = caseProcess.placeController (8192);
		caseProcess.destroyController (first);
		caseClock.advance (3000 * kMs);
		caseLink.tick ();
		if (c.gap)
		{
			EXPECT_FALSE (caseLink.isConnected ()) << c.label;
			second = caseProcess.placeController (8192);
			caseClock.advance (5000 * kMs);
			caseLink.tick ();
		}
		ASSERT_EQ (second, caseLink.linkedController ()) << c.label;
		EXPECT_DOUBLE_EQ (7.0 / 11, valueOf (second, 2)) << c.label;
		EXPECT_DOUBLE_EQ (1.0 / 28, valueOf (second, 1)) << c.label << ": minor";
		EXPECT_DOUBLE_EQ (0.3, valueOf (second, 4)) << c.label;
		caseProcess.destroyController (second);
	}
}

// Two instances in one host: each auto-tune is driven by one link at most, the first that
// linked it, until it lets it go; a link that finds only claimed ones stays unlinked.
TEST_F (Link, TwoLinksNeverShareOneAutoTune)
{
	ControllerClaims claims;
	ManualClock otherClock;
	auto first = std::make_unique<AutoTuneLink> (clock, process, claims);
	AutoTuneLink second (otherClock, process, claims);
	FixtureController* low = process.placeController (1024);
	first->tick ();
	second.tick ();
	EXPECT_EQ (low, first->linkedController ());
	EXPECT_FALSE (second.isConnected ()) << "the only auto-tune is driven already";

	FixtureController* high = process.placeController (32768);
	otherClock.advance (5000 * kMs);
	second.tick ();
	EXPECT_EQ (high, second.linkedController ()) << "a second auto-tune for the second instance";
	first->setKey (2, false);
	second.setKey (9, true);
	clock.advance (150 * kMs);
	otherClock.advance (150 * kMs);
	first->tick ();
	second.tick ();
	EXPECT_DOUBLE_EQ (2.0 / 11, valueOf (low, 2));
	EXPECT_DOUBLE_EQ (9.0 / 11, valueOf (high, 2));

	// The first instance goes away: its auto-tune is free for a link that searches.
	process.destroyController (high);
	first.reset ();
	otherClock.advance (3000 * kMs);
	second.tick ();
	EXPECT_EQ (low, second.linkedController ());
	EXPECT_EQ (&second, claims.ownerOf (static_cast<Steinberg::Vst::IEditController*> (low)));
	EXPECT_DOUBLE_EQ (9.0 / 11, valueOf (low, 2)) << "and gets that instance's key";
	process.destroyController (low);
}

TEST_F (Link, LowerAddressWinsAndTheOtherTakesOverWhenItGoes)
{
	FixtureController* high = process.placeController (32768);
	FixtureController* low = process.placeController (1024);
	link.tick ();
	EXPECT_EQ (low, link.linkedController ());
	process.destroyController (low);
	tickAfter (3000 * kMs);
	EXPECT_TRUE (link.isConnected ());
	EXPECT_EQ (high, link.linkedController ());
	process.destroyController (high);
}

TEST_F (Link, DecoyWithTheWordButNoParametersIsPassedOver)
{
	FixtureController* live = process.placeController (8192);
	// A copy of the interface-table word at a lower address, over zeroed memory.
	std::memcpy (process.arena + 512, static_cast<void*> (live), sizeof (uintptr_t));
	link.tick ();
	EXPECT_EQ (live, link.linkedController ());
	process.destroyController (live);
}

TEST_F (Link, FactoryWithoutMatchingControllerClassGivesNoLink)
{
	FixtureController* live = process.placeController (4096);
	process.factory.className = "Something Else";
	process.factory.vendor = "another maker";
	link.tick ();
	EXPECT_FALSE (link.isConnected ());
	EXPECT_EQ (0, process.factory.created);

	process.factory.category = kVstAudioEffectClass;
	process.factory.className = "AutoTunePro";
	tickAfter (5000 * kMs);
	EXPECT_FALSE (link.isConnected ());
	process.destroyController (live);
}

TEST_F (Link, VendorAloneCanCarryTheToken)
{
	FixtureController* live = process.placeController (4096);
	process.factory.className = "Main Controller";
	process.factory.vendor = "Auto-Tune Pro Maker";
	link.tick ();
	EXPECT_EQ (live, link.linkedController ());
	process.destroyController (live);
}

TEST_F (Link, NothingLoadedSearchesEveryFiveSecondsOrOnModuleChange)
{
	process.moduleList.pop_back ();
	link.tick ();
	EXPECT_EQ (0, process.factoryRequests);
	const int afterFirst = process.snapshots;
	tickAfter (100 * kMs);
	EXPECT_EQ (afterFirst, process.snapshots); // fingerprint checked at most every 0.3 s
	tickAfter (250 * kMs);
	EXPECT_EQ (afterFirst + 1, process.snapshots); // fingerprint only: nothing changed

	FixtureController* live = process.placeController (4096);
	process.moduleList.push_back ({"Auto-Tune Pro.so", "/x/autotunepro.so", 0x9000000, 0x1000});
	tickAfter (300 * kMs);
	EXPECT_TRUE (link.isConnected ());
	process.destroyController (live);
}

TEST_F (Link, ForcedSearchEveryFiveSecondsWithoutModuleChange)
{
	link.tick ();
	EXPECT_FALSE (link.isConnected ());
	FixtureController* live = process.placeController (4096);
	for (int i = 0; i < 15; ++i)
	{
		tickAfter (300 * kMs);
		EXPECT_FALSE (link.isConnected ()) << i;
	}
	tickAfter (600 * kMs);
	EXPECT_TRUE (link.isConnected ());
	process.destroyController (live);
}

TEST_F (Link, PendingValuesWaitForAConnectionAndAreThenWritten)
{
	process.moduleList.pop_back ();
	link.setHardness (1.7);
	link.setKey (7, true);
	link.tick ();
	EXPECT_FALSE (link.isConnected ());
	FixtureController* live = process.placeController (4096);
	process.moduleList.push_back ({"Auto-Tune Pro.so", "/x/autotunepro.so", 0x9000000, 0x1000});
	tickAfter (300 * kMs);
	ASSERT_TRUE (link.isConnected ());
	EXPECT_EQ (1.0, valueOf (live, 4));
	EXPECT_DOUBLE_EQ (7.0 / 11, valueOf (live, 2));
	EXPECT_DOUBLE_EQ (1.0 / 28, valueOf (live, 1));
	int32_t root = -1;
	bool minor = false;
	ASSERT_TRUE (link.readKey (root, minor));
	EXPECT_EQ (7, root);
	EXPECT_TRUE (minor);
	process.destroyController (live);
}

TEST_F (Link, HardnessAndKeyEdgeCases)
{
	link.setHardness (-0.3);
	EXPECT_EQ (0.0, link.pendingHardnessValue ());
	link.setHardness (std::nan (""));
	EXPECT_EQ (0.0, link.pendingHardnessValue ());
	link.setKey (4, false);
	link.setKey (12, true);
	link.setKey (-1, true);
	EXPECT_EQ (4, link.pendingRootValue ());
}

TEST_F (Link, KeyWritesAreSpacedByAHundredMilliseconds)
{
	FixtureController* live = process.placeController (4096);
	link.setKey (2, false);
	link.tick ();
	EXPECT_DOUBLE_EQ (2.0 / 11, valueOf (live, 2));
	link.setKey (5, false);
	tickAfter (50 * kMs);
	link.setKey (9, true);
	tickAfter (40 * kMs);
	EXPECT_DOUBLE_EQ (2.0 / 11, valueOf (live, 2)); // 90 ms after the write: still waiting
	tickAfter (10 * kMs);
	EXPECT_DOUBLE_EQ (9.0 / 11, valueOf (live, 2));
	EXPECT_DOUBLE_EQ (1.0 / 28, valueOf (live, 1));
	process.destroyController (live);
}

TEST_F (Link, HardnessReadBackIsThrottled)
{
	FixtureController* live = process.placeController (4096);
	link.setHardness (0.25);
	link.tick ();
	double value = -1;
	ASSERT_TRUE (link.readHardness (value));
	EXPECT_EQ (0.25, value);
	live->EditController::setParamNormalized (4, 0.75);
	clock.advance (99 * kMs);
	EXPECT_FALSE (link.readHardness (value));
	clock.advance (1 * kMs);
	ASSERT_TRUE (link.readHardness (value));
	EXPECT_EQ (0.75, value);
	process.destroyController (live);
}

TEST_F (Link, FaultInsideAWriteDropsTheLinkAndTheValue)
{
	FixtureController* live = process.placeController (4096);
	link.tick ();
	ASSERT_TRUE (link.isConnected ());
	FixtureController::faultOnWrite () = true;
	link.setHardness (0.9);
	link.setKey (3, false);
	tickAfter (150 * kMs);
	EXPECT_FALSE (link.isConnected ());
	EXPECT_EQ (-1.0, link.pendingHardnessValue ()); // taken and dropped
	EXPECT_EQ (3, link.pendingRootValue ());        // the key step never ran
	FixtureController::faultOnWrite () = false;
	tickAfter (5000 * kMs); // ordinary schedule: forced search
	EXPECT_TRUE (link.isConnected ());
	EXPECT_DOUBLE_EQ (3.0 / 11, valueOf (live, 2));
	// The faulted write is not retried as such; the new link writes what is current.
	EXPECT_DOUBLE_EQ (0.9, valueOf (live, 4));
	process.destroyController (live);
}

TEST_F (Link, ControllerThatStopsAnsweringStaysConnectedUntilRevalidation)
{
	FixtureController* live = process.placeController (4096);
	link.tick ();
	tickAfter (150 * kMs); // the first tick after connecting revalidates at once
	process.destroyController (live);
	link.setKey (1, false);
	tickAfter (150 * kMs);
	EXPECT_TRUE (link.isConnected ());
	int32_t root = 0;
	bool minor = false;
	EXPECT_FALSE (link.readKey (root, minor));
	tickAfter (3000 * kMs);
	EXPECT_FALSE (link.isConnected ());
	EXPECT_EQ (1, link.pendingRootValue ());
}

TEST_F (Link, FingerprintFollowsTheModuleList)
{
	const uint64_t before = link.moduleFingerprint ();
	process.moduleList[0].size += 1;
	EXPECT_NE (before, link.moduleFingerprint ());
	process.snapshotWorks = false;
	EXPECT_EQ (0u, link.moduleFingerprint ());
	process.snapshotWorks = true;
	process.moduleList.clear ();
	EXPECT_EQ (0x14650FB0739D0383ULL, link.moduleFingerprint ());
}

} // namespace
} // namespace cadora
