// The document's script and summary calls: statuses, flattening through a script, the
// narrow script from the string table, and failures reported as messages.
#include <gtest/gtest.h>

#include <filesystem>

#include <docmodel/AcrobatDoc.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace {

const std::string kForm = std::string(QS_SOURCE_DIR) + "/host/tests/data/scripts/form.pdf";

class DocCommandsTest : public qs::test::PlugInTest {};

TEST_F(DocCommandsTest, StatusesAndFlattening) {
  qs::test::TempFolder folder;
  const std::string copy = folder / "form.pdf";
  std::filesystem::copy_file(kForm, copy);
  CAcrobatDoc doc{false};
  ASSERT_TRUE(doc.Open(CString(copy)));
  EXPECT_TRUE(doc.IsFormDocument());

  CStringW result;
  EXPECT_TRUE(doc.ExecuteScriptW(u"console.println(this.getField('name').value)", result));
  EXPECT_EQ(result, u"Alice Example\n");
  EXPECT_EQ(doc.RunJavaScriptCommand(u"this.flattenPages(0, 1"), 4);
  ASSERT_FALSE(doc.Messages.empty());
  EXPECT_NE(doc.Messages.back().find(u"SyntaxError"), CStringW::npos);
  EXPECT_EQ(doc.RunJavaScriptCommand(static_cast<const char*>(nullptr)), 0);

  EXPECT_TRUE(doc.FlattenAllPagesByScript());
  EXPECT_FALSE(doc.IsFormDocument());
  EXPECT_TRUE(doc.FlattenAllPagesByScript());  // no form left: nothing to do

  EXPECT_EQ(doc.SummarizeComments(u"", false, -1, -1), 0);
  EXPECT_TRUE(std::filesystem::exists(folder / "form_summary.pdf"));
  EXPECT_EQ(doc.SummarizeComments(u"/proc/none/summary.pdf", false, -1, -1), 4);

  CAcrobatDoc none{false};
  EXPECT_EQ(none.RunJavaScriptCommand(u"1"), 4);
  EXPECT_FALSE(none.FlattenAllPagesByScript());
}

}  // namespace
