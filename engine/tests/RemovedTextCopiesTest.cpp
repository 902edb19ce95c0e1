// The structure elements' alternate texts among the places a redaction looks in for what it
// removed (data/make_structure_pdfs.py: a structure tree written by hand the ways files
// write it, loops and deep chains included): each named by its element's page, those over
// the redacted page removed, the others warnings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <engine/DocumentRedaction.h>
#include <engine/RedactingSettings.h>
#include <engine/RemovedTextCopies.h>
#include <platform/Unicode.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace removed_text_copies_test {

using qs::test::Quote;
using qs::test::RunCommand;

std::string Data(const std::string& name) { return std::string(QS_ENGINE_TEST_DATA "/") + name; }

const std::string kPlace = "alternate text of a structure element ";

// The structure tree's places of the document, each as "place 'text'", in the order given.
std::vector<std::string> StructurePlaces(CAcrobatDoc& doc) {
  std::vector<std::string> out;
  for (const CDocumentTextPlace& place : CollectDocumentTextPlaces(doc, false))
    if (place.Place.rfind(kPlace, 0) == 0)
      out.push_back(place.Place + " '" + qs::platform::Utf16ToUtf8(place.Text) + "'");
  return out;
}

// Every element of structure-tree.pdf with an alternate text, in the tree's order and then
// the parent tree's, with the page it is named by.
const std::vector<std::string> kOverPageOne = {
    kPlace + "(page 1) 'Document of 219-09-9999'",  // the first page of what is below it
    kPlace + "(page 1) 'Loop 219-09-9999'",
    kPlace + "(page 1) 'Deep on page one 219-09-9999'",
    kPlace + "(page 1) 'Orphan on page one 219-09-9999'",
};
const std::vector<std::string> kElsewhere = {
    kPlace + "(page 2) 'Badge of 219-09-9999'",            // its /Pg
    kPlace + "(page 2) 'SSN 219-09-9999'",                 // an untyped reference's /Pg (/E)
    kPlace + "(page 2) 'Floor plan of the hearing room'",  // nothing removed
    kPlace + "(page 2) '219-09-99990'",                    // a near miss (/ActualText)
    kPlace + "(page 3) 'Card 219 09 9999'",                // its section's /Pg
    kPlace + "(page 3) 'Table of 219-09-9999'",            // its cell's reference's /Pg
    kPlace + "(no page) 'Loose figure 219-09-9999'",       // no content, no /Pg
    kPlace + "(no page) 'Stale 219-09-9999'",              // a /Pg that is no page
    kPlace + "(page 3) 'Deep on page three 219-09-9999'",  // 999 elements below a /Pg
    kPlace + "(page 3) 'Orphan 219-09-9999'",              // only the parent tree names it
};

class RemovedTextCopiesTest : public qs::test::PlugInTest {
 protected:
  qs::test::TempFolder temp;
};

TEST_F(RemovedTextCopiesTest, NamesEachStructureAlternateTextByItsElementsPage) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(Data("structure-tree.pdf"))));
  const std::vector<std::string> all = {
      kOverPageOne[0], kElsewhere[0], kElsewhere[1],   kElsewhere[2], kElsewhere[3],
      kElsewhere[4],   kElsewhere[5], kElsewhere[6],   kElsewhere[7], kOverPageOne[1],
      kOverPageOne[2], kElsewhere[8], kOverPageOne[3], kElsewhere[9]};
  EXPECT_EQ(StructurePlaces(doc), all);
}

// The redaction of the SSN on page 1 (under a highlight the file brings) removes the
// alternate texts over page 1, at any depth, in a loop and where only the parent tree names
// the element; each other one that repeats the SSN is a warning, the near miss and the text
// without it are none.
TEST_F(RemovedTextCopiesTest, ARedactionWarnsOfTheAlternateTextsItLeaves) {
  CRedactingSettings settings;
  settings.SaveLogFile = false;
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(Data("structure-tree.pdf"))));
  EXPECT_TRUE(RedactDocument(settings, doc));
  EXPECT_EQ(settings.Log.CharactersRedacted, 11);
  std::vector<std::string> warnings;
  for (const CString& warning : settings.Log.GetWarnings()) warnings.push_back(warning);
  const std::vector<std::string> expected = {
      "still in: " + kElsewhere[0], "still in: " + kElsewhere[1], "still in: " + kElsewhere[4],
      "still in: " + kElsewhere[5], "still in: " + kElsewhere[6], "still in: " + kElsewhere[7],
      "still in: " + kElsewhere[8], "still in: " + kElsewhere[9]};
  EXPECT_EQ(warnings, expected);
  EXPECT_EQ(StructurePlaces(doc), kElsewhere);

  // Read by PyMuPDF in the saved file: the texts over page 1 are gone, the others stay.
  const std::string out = temp / "structure-tree.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(out)));
  doc.Close();
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  for (const char* text : {"Document of", "Loop 219", "Deep on page one", "Orphan on page one",
                           "Deep on page three"}) {
    int status = 0;
    const std::string found = RunCommand("/usr/bin/python3 " + Quote(Data("find_text_leaks.py")) +
                                             " " + Quote(out) + " " + Quote(text),
                                         status);
    EXPECT_EQ(status != 0, text == std::string("Deep on page three")) << text << "\n" << found;
  }
}

}  // namespace removed_text_copies_test
