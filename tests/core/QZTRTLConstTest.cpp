/*
 * Checks that QZTLoadResString returns each message text for its id exactly, including the %s and
 * %c placeholders that callers format, and nothing for ids outside the table.
 */
#include <gtest/gtest.h>

#include "core/QZTRTLConst.h"

namespace kestrane {
namespace {

TEST(MessageTexts, VerbatimById) {
  // The ids run from 65152 to 65183 with a gap at 65168 to 65170, which are checked as empty
  // below.
  const std::pair<Integer, const char16_t*> texts[] = {
      {65152, u"Waiting hexadecimal number"},
      {65153, u"Waiting \"#\" or managing symbol name"},
      {65154, u"Incorrect name of a managing symbol"},
      {65155, u"Waiting \"%c\""},
      {65156, u"Waiting \"%s\""},
      {65157, u"Symbol \"<\" cannot used in attribute values"},
      {65158, u"Waiting \"%s\""},
      {65159, u"Waiting attribute value"},
      {65160, u"Waiting string constant"},
      {65161, u"Waiting \"%s\""},
      {65162, u"Read data error"},
      {65163, u"Read value error: Invalid type"},
      {65164, u"Write value error: Invalid type"},
      {65165, u"This encoding isn't supported"},
      {65166, u"Cannot create file %s"},
      {65167, u"Cannot open file %s"},
      {65171, u"Interval not compatible with MinInterval property!"},
      {65172, u"Getting element error: Index is out of range"},
      {65173, u"Setting of element isn't finished"},
      {65174, u"Invalid symbol in the element name"},
      {65175, u"BinaryXML read error: incorrect node type"},
      {65176, u"BinaryXML write error: incorrect node type"},
      {65177, u"Invalid attribute vaalue \"%s\" of element \"%s\".\r\nValid values:\r\n%s"},
      {65178, u"Attribute \"%s\" not found"},
      {65179, u"Attribute \"%s\" not set"},
      {65180, u"This feature isn't implemented yet in QZTXML"},
      {65181, u"Error: child element \"%s\" not found."},
      {65182, u"Name should began with the letter or symbol \"_\""},
      {65183, u"Waiting number"},
  };
  // A lookup by id must give the text character for character; any change in wording, spacing or
  // line breaks fails here.
  for (auto [id, text] : texts) EXPECT_EQ(QZTLoadResString(id), text) << id;
  // The platform's own ids and unknown ids are not in this table.
  for (Integer id : {65151, 65168, 65169, 65170, 65184}) EXPECT_EQ(QZTLoadResString(id), u"") << id;
  // The named constant must keep pointing at the Cannot open file text, id 65167.
  EXPECT_EQ(SQZTCannotOpenFile, 65167);
}

}  // namespace
}  // namespace kestrane
