// Merge input options: a new record's values, the stored defaults of a cabinet without keys,
// the cabinet form through a cabinet file and back, and damaged cabinets refused.
#include <gtest/gtest.h>

#include <string>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <docmodel/FixedGeometry.h>
#include <jobs/MergeInputOptions.h>
#include <jobs/MergeSettings.h>
#include <platform/Unicode.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace merge_input_options_test {

// Turns a whole options record into one line of text and compares such lines, so that a single
// check covers the members and a failure names the one that differs. The tests read a cabinet
// without keys, one that went through a file, and ones with a value of the wrong type. Some
// members are deliberately not stored, and the tests follow them separately: a read must leave
// them as the receiving record had them. A member added to the record has to be added to Describe
// as well, or these tests will not notice it.
class MergeInputOptionsTest : public qs::test::PlugInTest {};

// Every member, for comparing two records.
std::string Describe(const CMergeInputOptions& o) {
  auto text = [](const CStringW& w) { return qs::platform::Utf16ToUtf8(w); };
  std::string out;
  // Name and value are joined as "name=value;". The tests below search for these exact pieces, so
  // changing the separators means changing their expected texts.
  auto add = [&out](const char* name, const std::string& value) {
    out += std::string(name) + "=" + value + ";";
  };
  add("InputDocument", text(o.InputDocument));
  add("StartPage", std::to_string(o.StartPage));
  add("LastPage", std::to_string(o.LastPage));
  add("StartPageExpression", text(o.StartPageExpression));
  add("LastPageExpression", text(o.LastPageExpression));
  add("NthPageFilter", std::to_string(o.NthPageFilter));
  add("NumPagesPerInsert", std::to_string(o.NumPagesPerInsert));
  add("BookmarkTitle", text(o.BookmarkTitle));
  add("InputLabel", text(o.InputLabel));
  add("UseFileExtensionInBookmarkName", std::to_string(o.UseFileExtensionInBookmarkName));
  add("ReversePageOrder", std::to_string(o.ReversePageOrder));
  add("PageSubset", std::to_string(o.PageSubset));
  add("TransferBookmarks", std::to_string(o.TransferBookmarks));
  add("UseLastBookmarkParent", std::to_string(o.UseLastBookmarkParent));
  add("Indent", std::to_string(o.Indent));
  add("InsertCoverPage", std::to_string(o.InsertCoverPage));
  add("CoverPageText", o.CoverPageText);
  add("AddBarcode", std::to_string(o.AddBarcode));
  // The barcode is represented by its text, type and left edge only. Changes to the other sides of
  // its location do not show in the comparison.
  add("Barcode", o.Barcode.Text + "/" + std::to_string(o.Barcode.Type) + "/" +
                     std::to_string(o.Barcode.Location.left));
  add("SortFilesInFolder", std::to_string(o.SortFilesInFolder));
  add("SortOrder", std::to_string(o.SortOrder));
  add("IncludeSubfolders", std::to_string(o.IncludeSubfolders));
  add("BaseFolder", text(o.BaseFolder));
  add("HierarchicalFolderBookmarks", std::to_string(o.HierarchicalFolderBookmarks));
  add("PointFolderBookmarkToFirstFile", std::to_string(o.PointFolderBookmarkToFirstFile));
  add("UsePDFOnly", std::to_string(o.UsePDFOnly));
  add("CurrentPage", std::to_string(o.CurrentPage));
  add("TotalPages", std::to_string(o.TotalPages));
  add("StopPage", std::to_string(o.StopPage));
  add("InputOpened", std::to_string(o.InputOpened));
  add("InsertCount", std::to_string(o.InsertCount));
  return out;
}

TEST_F(MergeInputOptionsTest, NewRecordsAndTheStoredDefaults) {
  const CMergeInputOptions fresh;
  // Flags print as 0 or 1. The last number of the barcode is its left edge in fixed point: 10
  // points times 65536 is 655360.
  const std::string freshValues =
      "InputDocument=;StartPage=0;LastPage=0;StartPageExpression=;LastPageExpression=;"
      "NthPageFilter=1;NumPagesPerInsert=0;BookmarkTitle=;InputLabel=;"
      "UseFileExtensionInBookmarkName=1;ReversePageOrder=0;PageSubset=0;TransferBookmarks=1;"
      "UseLastBookmarkParent=0;Indent=0;InsertCoverPage=0;CoverPageText=;AddBarcode=0;"
      "Barcode=NO DATA/4/655360;SortFilesInFolder=1;SortOrder=0;IncludeSubfolders=0;"
      "BaseFolder=;HierarchicalFolderBookmarks=1;PointFolderBookmarkToFirstFile=1;"
      "UsePDFOnly=0;CurrentPage=0;TotalPages=0;StopPage=0;InputOpened=0;InsertCount=0;";
  EXPECT_EQ(Describe(fresh), freshValues);

  // An empty cabinet: the stored defaults, which differ from a new record's in three places;
  // no barcode leaves the drawer as it was; the unstored members keep their values.
  CabinetOwner empty(ASCabNew());
  CMergeInputOptions read;
  // These values differ from a new record's, so the comparison shows which the read keeps. The
  // label, base folder, open flag and insert count are unstored and stay; the barcode stays
  // because the cabinet has none.
  read.InputLabel = u"label";
  read.BaseFolder = u"/base";
  read.InputOpened = true;
  read.InsertCount = 4;
  // StartPage belongs to the stored members. Its missing key must bring it back to 0, which is why
  // it does not appear among the replacements below.
  read.StartPage = 9;
  read.Barcode.Text = "KEPT";
  ASSERT_TRUE(read.LoadFromCab(empty.get()));
  std::string expected = freshValues;
  // The expected text is derived from the new record's by swapping single pieces. Each piece must
  // occur in it, since replace throws when find returns npos; the first occurrence is the one
  // changed.
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"LastPage=0", "LastPage=-1"},
           {"NumPagesPerInsert=0", "NumPagesPerInsert=1"},
           {"TransferBookmarks=1", "TransferBookmarks=0"},
           {"InputLabel=", "InputLabel=label"},
           {"BaseFolder=", "BaseFolder=/base"},
           {"InputOpened=0", "InputOpened=1"},
           {"InsertCount=0", "InsertCount=4"},
           {"NO DATA", "KEPT"}})
    expected.replace(expected.find(from), from.size(), to);
  EXPECT_EQ(Describe(read), expected);
  EXPECT_FALSE(read.LoadFromCab(nullptr));

  CMergeSettings settings;
  EXPECT_EQ(settings.Name, "");
  EXPECT_EQ(settings.Options, 0u);
  EXPECT_TRUE(settings.Documents.empty());
  // A document added to the settings starts without a path, with AllPages off and with no page
  // ranges, so by itself it selects nothing.
  settings.Documents.emplace_back();
  EXPECT_EQ(settings.Documents[0].FilePath, "");
  EXPECT_FALSE(settings.Documents[0].AllPages);
  EXPECT_TRUE(settings.Documents[0].Pages.Ranges.empty());
}

// The flags are set against a new record's values, so one that was not read back would show up in
// the comparison.
TEST_F(MergeInputOptionsTest, TheCabinetFormRoundTripsThroughACabinetFile) {
  CMergeInputOptions o;
  o.InputDocument = u"/in/Bericht ü.pdf";
  o.StartPage = 2;
  o.LastPage = 7;
  o.StartPageExpression = u"first";
  o.LastPageExpression = u"last-1";
  o.NthPageFilter = 3;
  o.NumPagesPerInsert = 5;
  o.BookmarkTitle = u"Chapter «1»";
  o.UseFileExtensionInBookmarkName = false;
  o.ReversePageOrder = true;
  o.PageSubset = 2;
  o.TransferBookmarks = false;
  o.UseLastBookmarkParent = true;
  o.Indent = 4;
  o.InsertCoverPage = true;
  o.CoverPageText = "Cover — é";
  o.AddBarcode = true;
  o.Barcode.Text = "12345";
  o.Barcode.Type = CBarcodeDrawer::kCode128;
  // The left edge is moved from the initial 10 points to 33, which Describe prints as 33 times
  // 65536, or 2162688. This proves that the nested barcode record is read too.
  o.Barcode.Location.left = PointsToFixed(33);
  o.SortFilesInFolder = false;
  o.SortOrder = 1;
  o.IncludeSubfolders = true;
  o.HierarchicalFolderBookmarks = false;
  o.PointFolderBookmarkToFirstFile = false;
  o.UsePDFOnly = true;
  // The three page counters are part of the stored form, unlike the open flag and the insert count
  // further down.
  o.CurrentPage = 11;
  o.TotalPages = 12;
  o.StopPage = 13;
  o.InputLabel = u"not stored";
  o.BaseFolder = u"/not/stored";
  o.InputOpened = true;
  o.InsertCount = 6;

  // The writer leaves what the cabinet held.
  CabinetOwner cab(ASCabNew());
  ASCabPutInt(cab.get(), "Foreign", 42);
  ASSERT_TRUE(o.SaveToCab(cab.get()));
  EXPECT_EQ(ASCabGetInt(cab.get(), "Foreign", 0), 42);
  // The barcode is kept as a sub-cabinet of its own. The damage test below relies on the reader
  // refusing any other type under this key.
  EXPECT_EQ(ASCabGetType(cab.get(), "Barcode"), kASValueCabinet);
  EXPECT_FALSE(ASCabKnown(cab.get(), "InputLabel"));

  qs::test::TempFolder folder;
  const std::string file = folder / "merge.cab";
  ASSERT_TRUE(CabSaveToFileA(file.c_str(), cab.get()));
  CabinetOwner loaded(CabLoadFromFileA(file.c_str()));
  ASSERT_TRUE(loaded);

  CMergeInputOptions back;
  ASSERT_TRUE(back.LoadFromCab(loaded.get()));
  // The expected record is the saved one with the four unstored members put back to a new record's
  // values, because the receiving record was new.
  CMergeInputOptions expected = o;
  expected.InputLabel.clear();  // the reader's own unstored values stay
  expected.BaseFolder.clear();
  expected.InputOpened = false;
  expected.InsertCount = 0;
  EXPECT_EQ(Describe(back), Describe(expected));
}

TEST_F(MergeInputOptionsTest, DamagedCabinetsAreRefusedAndChangeNothing) {
  struct Case {
    const char* what;
    // The lambdas below capture nothing, so they convert to this plain function pointer.
    void (*damage)(ASCab cab);
  };
  // A key with the wrong type is treated differently from a missing key: a missing one takes its
  // default, a mistyped one fails the whole read.
  const Case cases[] = {
      {"a number held as text", [](ASCab cab) { CabPutText("StartPage", cab, u"three"); }},
      {"a flag held as text", [](ASCab cab) { CabPutText("UsePDFOnly", cab, u"yes"); }},
      {"a text held as a number", [](ASCab cab) { ASCabPutInt(cab, "InputDocument", 3); }},
      {"a barcode that is no cabinet", [](ASCab cab) { ASCabPutInt(cab, "Barcode", 1); }},
  };
  for (const Case& c : cases) {
    CMergeInputOptions good;
    good.StartPage = 3;
    good.InputDocument = u"/in/a.pdf";
    CabinetOwner cab(ASCabNew());
    // The cabinet is complete before the damage, so the one overwritten key is the only possible
    // cause of the refusal.
    ASSERT_TRUE(good.SaveToCab(cab.get()));
    c.damage(cab.get());
    CMergeInputOptions record;
    // Indent and title are set in the record while the cabinet holds other values for them, as it
    // does for StartPage. A reader that assigned members before meeting the bad key would change
    // the description.
    record.Indent = 8;
    record.BookmarkTitle = u"untouched";
    const std::string before = Describe(record);
    EXPECT_FALSE(record.LoadFromCab(cab.get())) << c.what;
    EXPECT_EQ(Describe(record), before) << c.what;
  }
}

}  // namespace merge_input_options_test
