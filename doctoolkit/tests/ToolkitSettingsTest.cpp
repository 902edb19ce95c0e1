// The settings records of the text operations: each round-trips through a cabinet file;
// missing keys read as their defaults; item lists stop at the first gap; output paths and
// page-reference lists.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <doctoolkit/ToolkitSettings.h>
#include <host/HostCalls.h>
#include <platform/Unicode.h>

#include "PageTestSupport.h"

namespace toolkit_settings_test {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;
using qs::test::TempFolder;

class ToolkitSettingsTest : public qs::test::PlugInTest {};

// Some switches are set and others left off, so a value stored under the wrong key would show on
// one side or the other.
TEST_F(ToolkitSettingsTest, ExtractByTextSettingsRoundTripThroughAFile) {
  CExtractByTextSettings saved;
  // A line break and a letter outside ASCII must both survive the file.
  saved.SearchList = u"Invoice\r\nK\u00f6ln";
  saved.UseRegex = saved.WholeWords = saved.DeleteExtractedPages = true;
  saved.OverwriteExistingFiles = true;
  saved.StubMessage = u"gone";
  saved.OutputFolder = u"/tmp/out";
  // The default prefix is not empty, so this shows that a stored empty text is kept apart from a
  // missing key.
  saved.Prefix = u"";
  saved.Suffix = u" part";
  TempFolder folder;
  const CStringW path = Utf8ToUtf16(folder / "extract.cab");
  ASSERT_TRUE(SaveExtractByTextSettingsToFile(saved, path));
  CExtractByTextSettings loaded;
  ASSERT_TRUE(LoadExtractByTextSettingsFromFile(loaded, path));
  EXPECT_EQ(Utf16ToUtf8(loaded.SearchList), Utf16ToUtf8(saved.SearchList));
  EXPECT_TRUE(loaded.UseRegex && loaded.WholeWords && loaded.DeleteExtractedPages &&
              loaded.OverwriteExistingFiles);
  EXPECT_FALSE(loaded.MatchCase || loaded.ReplaceWithStub || loaded.HighlightWords);
  EXPECT_EQ(loaded.StubMessage, u"gone");
  EXPECT_EQ(loaded.OutputFolder, u"/tmp/out");
  EXPECT_EQ(loaded.Prefix, u"");
  EXPECT_EQ(loaded.Suffix, u" part");

  // An empty cabinet gives the defaults; a file that cannot be loaded leaves the record.
  CabinetOwner empty(ASCabNew());
  // The record still holds the loaded values; each missing key must put its default over them.
  loaded.LoadFromCab(empty.get());
  EXPECT_EQ(loaded.Prefix, u"Extracted from ");
  EXPECT_EQ(loaded.StubMessage, u"This page has been deleted");
  EXPECT_FALSE(loaded.UseRegex || loaded.WholeWords || loaded.OverwriteExistingFiles);
  // A marker: the failed load below must leave the record exactly as it was, so a caller can go on
  // with its current settings.
  loaded.Suffix = u"kept";
  EXPECT_FALSE(LoadExtractByTextSettingsFromFile(loaded, Utf8ToUtf16(folder / "missing.cab")));
  EXPECT_EQ(loaded.Suffix, u"kept");
}

// The file name is the prefix, the given title, the suffix and ".pdf". An existing file leads to a
// numbered name unless overwriting is on.
TEST_F(ToolkitSettingsTest, OutputPathsAreMadeUniqueUnlessOverwriting) {
  TempFolder folder;
  CExtractByTextSettings settings;
  CStringW path;
  // Without an output folder there is no path to build, and the call fails.
  EXPECT_FALSE(settings.BuildOutputPath(u"Report", path));
  // Given without a separator at its end, so that the call has to add one.
  settings.OutputFolder = Utf8ToUtf16(folder.Path());
  ASSERT_TRUE(settings.BuildOutputPath(u"Report", path));
  EXPECT_EQ(Utf16ToUtf8(path), folder / "Extracted from Report.pdf");
  // The record keeps the separator it was given (the folder's own kind of separator).
  EXPECT_EQ(Utf16ToUtf8(settings.OutputFolder), folder.Path() + "/");
  // The separator follows the folder text, not the system the test runs on: a path written with
  // backslashes gets a backslash.
  settings.OutputFolder = u"C:\\Out";
  ASSERT_TRUE(settings.BuildOutputPath(u"Report", path));
  EXPECT_EQ(Utf16ToUtf8(path), "C:\\Out\\Extracted from Report.pdf");

  settings.OutputFolder = Utf8ToUtf16(folder.Path() + "/");
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // next path is built.
  std::ofstream(folder / "Extracted from Report.pdf") << "x";
  ASSERT_TRUE(settings.BuildOutputPath(u"Report", path));
  // The number goes before the extension, at the first name that is free.
  EXPECT_EQ(Utf16ToUtf8(path), folder / "Extracted from Report (1).pdf");
  // The file still exists, but with overwriting on its plain name is returned.
  settings.OverwriteExistingFiles = true;
  ASSERT_TRUE(settings.BuildOutputPath(u"Report", path));
  EXPECT_EQ(Utf16ToUtf8(path), folder / "Extracted from Report.pdf");
}

// Sends one record through a file and through CopyHighlightSettings, and holds both results to the
// same expectations.
TEST_F(ToolkitSettingsTest, HighlightSettingsRoundTripThroughAFile) {
  CHighlightSettings saved;
  CHighlightText item;
  // The comma and the braces look like markup, but as item text they must come back unchanged.
  item.Text = u"Acme, {color:00FF00}";
  item.Color = 0x123456;
  item.PageNum = 4;
  item.Note = u"n\u00f6te";
  // The second item is left at its constructor's values, to see that those are stored too.
  saved.Items = {item, CHighlightText()};
  saved.Regex = u"\\d+";
  saved.Color = 0xFF00FF;
  saved.MatchWholeWords = saved.AddComments = saved.UsePallete = saved.UseProcessingArea = true;
  saved.PageRange.PageSelection = CPageRangeSelection::kSelectRange;
  saved.PageRange.FirstPage = 2;
  saved.PageRange.LastPage = 5;
  saved.PageRange.PageSubset = CPageRangeSelection::kOddPages;
  // Whole points shifted into 16.16 fixed point: 10 << 16 is 655360. The order is left, top,
  // right, bottom.
  saved.Area = ASFixedRect{10 << 16, 700 << 16, 300 << 16, 20 << 16};
  saved.FontFilter.MatchFontName = true;
  saved.FontFilter.FontName = "Helvetica";
  TempFolder folder;
  const CStringW path = Utf8ToUtf16(folder / "highlight.cab");
  ASSERT_TRUE(SaveHighlightSettingsToFile(saved, path));
  CHighlightSettings loaded;
  ASSERT_TRUE(LoadHighlightSettingsFromFile(loaded, path));
  CHighlightSettings copied;
  ASSERT_TRUE(CopyHighlightSettings(copied, saved));
  for (const CHighlightSettings* read : {&loaded, &copied}) {
    ASSERT_EQ(read->Items.size(), 2U);
    EXPECT_EQ(read->Items[0].Text, item.Text);
    EXPECT_EQ(read->Items[0].Color, 0x123456U);
    EXPECT_EQ(read->Items[0].PageNum, 4);
    EXPECT_EQ(read->Items[0].Note, item.Note);
    // The -1 of a new item was written and read back. An item stored without its page number reads
    // 0 instead, as the test of the gap shows.
    EXPECT_EQ(read->Items[1].PageNum, -1);
    EXPECT_EQ(read->Regex, u"\\d+");
    EXPECT_EQ(read->Color, 0xFF00FFU);
    EXPECT_TRUE(read->MatchWholeWords && read->AddComments && read->UsePallete &&
                read->UseProcessingArea);
    // These were never switched on; a true here would mean that two switches share a key.
    EXPECT_FALSE(read->MatchCase || read->ReportResults || read->UseRegex);
    EXPECT_EQ(read->PageRange.PageSelection, CPageRangeSelection::kSelectRange);
    EXPECT_EQ(read->PageRange.FirstPage, 2);
    EXPECT_EQ(read->PageRange.LastPage, 5);
    EXPECT_EQ(read->PageRange.PageSubset, CPageRangeSelection::kOddPages);
    EXPECT_EQ(read->Area.left, saved.Area.left);
    EXPECT_EQ(read->Area.top, saved.Area.top);
    EXPECT_EQ(read->Area.right, saved.Area.right);
    EXPECT_EQ(read->Area.bottom, saved.Area.bottom);
    EXPECT_TRUE(read->FontFilter.MatchFontName);
    EXPECT_EQ(read->FontFilter.FontName, "Helvetica");
  }

  // Defaults from an empty cabinet: yellow, no items, the page range's own defaults.
  CabinetOwner empty(ASCabNew());
  ASSERT_TRUE(loaded.LoadFromCab(empty.get()));
  const CPageRangeSelection defaults;
  // Red is in the lowest byte, then green, then blue, so 0x0000FFFF is full red and green, that is
  // yellow, and 255 alone is red.
  EXPECT_EQ(loaded.Color, 0x0000FFFFU);
  EXPECT_TRUE(loaded.Items.empty());
  EXPECT_EQ(loaded.PageRange.PageSelection, defaults.PageSelection);
  EXPECT_EQ(loaded.PageRange.FirstPage, defaults.FirstPage);
  EXPECT_EQ(loaded.PageRange.LastPage, defaults.LastPage);
  EXPECT_FALSE(LoadHighlightSettingsFromFile(loaded, Utf8ToUtf16(folder / "missing.cab")));
}

// Items are stored in a cabinet under the keys "0", "1", "2" and so on, and reading ends at the
// first key that is missing.
TEST_F(ToolkitSettingsTest, HighlightItemsStopAtTheFirstGap) {
  CabinetOwner parent(ASCabNew());
  {
    CabinetOwner list(ASCabNew());
    // Key "2" is left out, so the entry under "3" is never reached.
    for (const char* key : {"0", "1", "3"}) {
      CabinetOwner entry(ASCabNew());
      CabPutText("Text", entry.get(), Utf8ToUtf16(key));
      // release() hands the entry over to the list. If the owner kept the handle, the entry would
      // be destroyed twice.
      ASCabPutCab(list.get(), key, entry.release());
    }
    ASCabPutCab(parent.get(), "Items", list.release());
  }
  // Five old items, to show that the load replaces the vector instead of adding to it: two are
  // left.
  std::vector<CHighlightText> items(5);
  LoadHighlightItems(parent.get(), "Items", items);
  ASSERT_EQ(items.size(), 2U);
  EXPECT_EQ(items[1].Text, u"1");
  // A stored item without its numbers reads page 0 and red.
  EXPECT_EQ(items[1].PageNum, 0);
  EXPECT_EQ(items[1].Color, 255U);
  // A missing list gives an empty vector, not the items of the previous load.
  LoadHighlightItems(parent.get(), "Nothing", items);
  EXPECT_TRUE(items.empty());
}

// Covers the numbering settings under a key of a parent cabinet, their assignment, and the four
// texts of an HTML template file.
TEST_F(ToolkitSettingsTest, EmailNumberingAndHtmlTemplates) {
  CEmailNumberingSettings saved;
  saved.AutoNumberAttachments = saved.RenameFiles = true;
  saved.StartingNumber = 40;
  saved.PrefixForEmails = "MAIL";
  saved.FieldSeparator = "-";
  saved.NameParts = {"date", "subject"};
  saved.DateFormat = 3;
  CabinetOwner parent(ASCabNew());
  ASSERT_TRUE(saved.SaveToCabKey("Numbering", parent.get()));
  CEmailNumberingSettings loaded;
  // An old part that must disappear; the loaded list replaces it and is not appended.
  loaded.NameParts = {"stale"};
  ASSERT_TRUE(loaded.LoadFromCabKey("Numbering", parent.get()));
  CEmailNumberingSettings copy;
  // Assignment has to carry every field, so the copy goes through the same checks as the loaded
  // record.
  copy = loaded;
  for (const CEmailNumberingSettings* read : {&loaded, &copy}) {
    EXPECT_TRUE(read->AutoNumberAttachments && read->RenameFiles);
    EXPECT_FALSE(read->AutoNumberEmails || read->RenameAttachments);
    EXPECT_EQ(read->StartingNumber, 40);
    EXPECT_EQ(read->PrefixForEmails, "MAIL");
    EXPECT_EQ(read->PrefixForAttachments, "");
    EXPECT_EQ(read->FieldSeparator, "-");
    EXPECT_EQ(read->NameParts, (CStringArray{"date", "subject"}));
    EXPECT_EQ(read->DateFormat, 3);
  }
  // No sub-cabinet: false and unchanged; an empty one: the defaults.
  EXPECT_FALSE(loaded.LoadFromCabKey("Other", parent.get()));
  EXPECT_EQ(loaded.StartingNumber, 40);
  CabinetOwner empty(ASCabNew());
  // An empty cabinet counts as a successful read, so the starting number goes from 40 back to 1.
  // With no cabinet under the key, above, it stayed 40.
  ASSERT_TRUE(loaded.LoadFromCab(empty.get()));
  EXPECT_EQ(loaded.StartingNumber, 1);
  EXPECT_EQ(loaded.FieldSeparator, "_");
  EXPECT_EQ(loaded.DateFormat, 1);
  EXPECT_TRUE(loaded.NameParts.empty());

  TempFolder folder;
  const CStringW path = Utf8ToUtf16(folder / "template.cab");
  ASSERT_TRUE(SaveHtmlTemplateSettings(path, u"body{}", u"<h1>", u"</h1>", u"<a>\u00e9</a>"));
  // The filled text shows that the load overwrites what the caller passed in.
  CStringW css = u"x", header, footer, bookmark;
  ASSERT_TRUE(LoadHtmlTemplateSettings(path, css, header, footer, bookmark));
  EXPECT_EQ(css, u"body{}");
  EXPECT_EQ(header, u"<h1>");
  EXPECT_EQ(footer, u"</h1>");
  EXPECT_EQ(bookmark, u"<a>\u00e9</a>");
  EXPECT_FALSE(
      LoadHtmlTemplateSettings(Utf8ToUtf16(folder / "none.cab"), css, header, footer, bookmark));
  // A failed template load clears the text, while the failed load of the extract settings above
  // left its record alone.
  EXPECT_TRUE(css.empty());
}

// Items are parted by commas and the ends of a range by a hyphen, with blanks around them dropped.
// A single page leaves Last empty, blank items are skipped, and a third part as in "1-2-3" is
// ignored. A bad item gives false but keeps the pairs before it: "2, Last" leaves "2". The hyphen
// also splits names, so "b:Chapter 1-x" becomes "b:Chapter 1" and "x", and "x" is no reference.
TEST(PageReferenceLists, PairsAndKeywords) {
  const struct {
    const char* text;
    bool ok;
    std::vector<std::pair<std::string, std::string>> pairs;
  } cases[] = {
      {"1-5, l:iv - last", true, {{"1", "5"}, {"l:iv", "last"}}},
      {"7", true, {{"7", ""}}},
      {"  ", true, {}},
      {"5-", false, {}},
      {"1-2-3", true, {{"1", "2"}}},
      {"3,,d:Intro", true, {{"3", ""}, {"d:Intro", ""}}},
      {"2, Last", false, {{"2", ""}}},
      {"b:Chapter 1-x", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<CPageReferencePair> pairs;
    EXPECT_EQ(ParsePageReferenceList(c.text, pairs), c.ok);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& p : pairs) got.emplace_back(p.First, p.Last);
    // Compared for the failing texts as well, because the pairs read before the failure are part
    // of the result.
    EXPECT_EQ(got, c.pairs);
  }
  // A prefix is enough even with no name after it, as in "d:", and leading zeros are allowed.
  for (const char* yes : {"last", "lastpage", "b:x", "d:", "l:iv", "0042"}) {
    EXPECT_TRUE(IsPageReferenceText(yes)) << yes;
  }
  // Keywords and prefixes must be in lower case, and a number may have no sign, blank or letter.
  for (const char* no : {"", "Last", "B:x", "4a", " 4", "-1"}) {
    EXPECT_FALSE(IsPageReferenceText(no)) << no;
  }
}

}  // namespace toolkit_settings_test
