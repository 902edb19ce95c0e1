// The extensions of the host's conversion handlers: the host's own handlers and one
// registered here with an empty file kind among its entries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <doctoolkit/LinkProcessing.h>
#include <host/HostCalls.h>
#include <testsupport/PlugInFixture.h>

namespace converter_extensions_test {

using ConverterExtensionsTest = qs::test::PlugInTest;

AVConversionStatus Refuse(ASCab, AVConversionFlags, PDDoc, ASPathName, ASFileSys,
                          AVStatusMonitorProcs, void*) {
  return kAVConversionFailed;
}

std::string Joined(const CStringArray& list) {
  std::string out;
  for (const CString& item : list) out += (out.empty() ? "" : ",") + item;
  return out;
}

TEST_F(ConverterExtensionsTest, ListsTheExtensionsOfEveryHandler) {
  CStringArray list{"stale"};
  ASSERT_TRUE(ListConverterExtensions(list));
  EXPECT_EQ(Joined(list), "txt");  // the host's own text export

  AVFileDescRec kinds[3] = {};
  std::strcpy(kinds[0].extension, "htm");
  std::strcpy(kinds[2].extension, "html");
  AVConversionFromPDFHandlerRec handler{};
  handler.size = sizeof handler;
  handler.convFilter.fileDescs = kinds;
  handler.convFilter.numFileDescs = 3;
  std::strcpy(handler.uniqueID, "test.pdf-to-html");
  handler.canDoSync = true;
  handler.convert = Refuse;
  AVAppRegisterFromPDFHandler(&handler);
  ASSERT_TRUE(ListConverterExtensions(list));
  EXPECT_EQ(Joined(list), "txt,htm,html");

  // The to-PDF side through the gathering procedure: the host's text, PostScript and HTML
  // readers.
  CStringArray read{"kept"};
  AVConversionEnumToPDFConverters(CollectConverterExtensionsProc, &read);
  EXPECT_EQ(Joined(read), "kept,txt,text,ps,eps,htm,html");
  AVConversionEnumToPDFConverters(CollectConverterExtensionsProc, nullptr);  // no list: nothing
}

}  // namespace converter_extensions_test
