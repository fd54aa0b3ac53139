/*
 * Tests the list of process-state entries that ResetProcessState walks through. Resets run from
 * the highest layer down, then restarts run from the lowest layer up, only for entries that have a
 * restart. Entries register as global constants, and gCalls records what the entries defined here
 * were asked to do.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/ProcessState.h"
#include "platform/rtl/SysUtils.h"

namespace kestrane {
namespace {

std::vector<std::string> gCalls;

// Registered out of order on purpose: the reset order comes from the layers
// and names, not from the order of registration.
const TProcessStateEntry kLow(
    u"Low", TStateLayer::Core, [] { gCalls.push_back("reset Low"); }, [] { gCalls.push_back("restart Low"); });
const TProcessStateEntry kTopB(u"TopB", TStateLayer::Docking, [] { gCalls.push_back("reset TopB"); });
const TProcessStateEntry kTopA(
    u"TopA", TStateLayer::Docking, [] { gCalls.push_back("reset TopA"); }, [] { gCalls.push_back("restart TopA"); });

TEST(ProcessState, HighestLayerResetsFirstThenTheRestartsRunLowestFirst) {
  gCalls.clear();
  ResetProcessState();
  // Within the Docking layer TopA comes before TopB by name. TopB has no restart, so only Low and
  // TopA restart.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"reset TopA", "reset TopB", "reset Low", "restart Low", "restart TopA"}));
}

TEST(ProcessState, ListsEveryEntryOfTheProgramInResetOrder) {
  // The list also holds the library's Rtl entries, each named layer/name, with Rtl last and so
  // lowest.
  EXPECT_EQ(ProcessStateNames(),
            (std::vector<UnicodeString>{u"Docking/TopA", u"Docking/TopB", u"Core/Low", u"Rtl/FormatSettings",
                                        u"Rtl/OSProfile", u"Rtl/SafeWriteFault"}));
}

TEST(ProcessState, FormatSettingsGoBackToTheInvariantOnes) {
  // A reset restores the invariant separators, so FloatToStr writes a period again.
  FormatSettings.DecimalSeparator = u',';
  FormatSettings.ThousandSeparator = u' ';
  ResetProcessState();
  EXPECT_EQ(FormatSettings.DecimalSeparator, u'.');
  EXPECT_EQ(FormatSettings.ThousandSeparator, u',');
  EXPECT_EQ(FloatToStr(1.5), u"1.5");
}

}  // namespace
}  // namespace kestrane
