// The XML library's process-wide state, put back by the one reset call.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/rtl/ProcessState.h"
#include "xml/QZTXML.h"

namespace kestrane {
namespace {

TEST(XmlProcessState, AResetGivesAFreshDefaultNameTableAndTheOldOneStaysWithItsHolders) {
  IPtr<IQZTXmlNameTable> before = QZTXmlDefaultNameTable();
  const Integer id = before->GetID(u"only_before_the_reset");
  ResetProcessState();
  IPtr<IQZTXmlNameTable> after = QZTXmlDefaultNameTable();
  EXPECT_NE(after.get(), before.get());
  EXPECT_EQ(before->GetName(id), u"only_before_the_reset");
  const std::vector<UnicodeString> names = ProcessStateNames();
  EXPECT_NE(std::find(names.begin(), names.end(), u"Xml/DefaultNameTable"), names.end());
}

}  // namespace
}  // namespace kestrane
