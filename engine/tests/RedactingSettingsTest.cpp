// The settings record: fresh and missing defaults, a full round trip through a cabinet file,
// the code position's rounding and clamping, and scripts that arrive in a cabinet.
#include <gtest/gtest.h>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <engine/RedactingSettings.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace redacting_settings_test {

constexpr ASFixed Fixed(double value) { return static_cast<ASFixed>(value * 65536.0); }

class RedactingSettingsTest : public qs::test::PlugInTest {};

TEST_F(RedactingSettingsTest, FreshAndMissingDefaultsDiffer) {
  const CRedactingSettings fresh;
  CRedactingSettings loaded;
  CabinetOwner empty(ASCabNew());
  ASSERT_TRUE(loaded.LoadFromCab(empty.get()));
  const struct {
    const char* field;
    int fresh, missing;
  } cases[] = {
      {"OverlapMethod", fresh.OverlapMethod, loaded.OverlapMethod},
      {"FillBoxes", fresh.FillBoxes, loaded.FillBoxes},
      {"RedactingChar", static_cast<int>(fresh.RedactingChar),
       static_cast<int>(loaded.RedactingChar)},
  };
  const int expected[][2] = {{2, 3}, {1, 0}, {' ', '-'}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].fresh, expected[i][0]) << cases[i].field;
    EXPECT_EQ(cases[i].missing, expected[i][1]) << cases[i].field;
  }
  EXPECT_EQ(fresh.AnnotationNote, "???");
  EXPECT_EQ(loaded.AnnotationNote, "");
  EXPECT_EQ(loaded.AnnotationType, "Square");
  EXPECT_EQ(loaded.SortOrder, 2);
  EXPECT_EQ(loaded.PDF2ImageDPI, 300);
  EXPECT_TRUE(loaded.MatchWholeWords && loaded.SaveLogFile && loaded.CreateNewDocument);
  // Settings files from before the key have the texts of encrypted documents withheld.
  EXPECT_FALSE(fresh.LogTextOfEncryptedDocuments || loaded.LogTextOfEncryptedDocuments);
  EXPECT_EQ(loaded.PatternMatchingSettings.ExemptionCode, u"");  // no sub-cabinet: defaults
  EXPECT_EQ(fresh.Tolerances.left, Fixed(10.0));
  EXPECT_EQ(fresh.Tolerances.top, Fixed(5.0));
  EXPECT_EQ(fresh.CodePos.h, Fixed(5.0));
  EXPECT_EQ(fresh.CodePos.v, Fixed(1.0));
  EXPECT_EQ(fresh.WatermarkText.FontSize, 7);
  EXPECT_EQ(fresh.Author, CurrentUserName());
}

TEST_F(RedactingSettingsTest, EveryStoredFieldSurvivesAFile) {
  CRedactingSettings s;
  s.CreateNewDocument = false;
  s.StartPage = 3;
  s.LastPage = 9;
  s.PageSubset = 2;
  s.PageSelection = 2;
  s.SortOrder = 5;
  s.DeleteMetadata = s.DeleteAnnotations = false;
  s.DoNotAllowRedactingWithoutExemptionCode = true;
  s.AnnotationType = "Highlight";
  s.AnnotationSubject = "Subj \u00E9";
  s.AnnotationNote = "note";
  s.Color.SetRGB(0.25, 0.5, 0.75);
  s.BorderWidth = 4;
  s.DoNotAllowOverlappingAnnotations = s.RemoveAnnotsFormFields = s.RemoveAnnotsFreeText = false;
  s.RemoveAnnotsMultimedia = s.RemoveHighlight = s.RemoveCrossout = false;
  s.RemoveUnderline = s.RemoveRectangle = false;
  s.DictionaryToUse = "Names";
  s.SaveLogFile = false;
  s.LogTextOfEncryptedDocuments = true;
  s.SummarizeAnnotations = s.MatchCase = s.CountLineEnds = true;
  s.MatchWholeWords = false;
  s.RedactingChar = 'X';
  s.ImageFill = 255;
  s.RedactFormFields = false;
  s.OverlapMethod = 4;
  s.AddExemptionBoxes = false;
  s.StrokeBoxesColor.SetCMYK(0.1, 0.2, 0.3, 0.4);
  s.FillBoxesColor.SetGray(0.5);
  s.StrokeBoxes = true;
  s.FillBoxes = false;
  s.PatternMatchingSettings.MarkupPhones = true;
  s.PatternMatchingSettings.ExemptionCode = u"(b)(7)(C)";
  s.PerformDirectRedacting = s.ModifyAnnots = true;
  s.ExpandRedactingAnnots = {Fixed(1.5), Fixed(2), Fixed(-3), Fixed(4.25)};
  s.OffsetRedactingAnnots = {Fixed(-1), Fixed(2.5)};
  s.RedactHighlight = s.RedactCrossout = s.RedactUnderline = s.RedactRectangle = false;
  s.SetScripts(true, u"app.alert('before')", true, u"app.alert('after')");
  s.UseExcludeWords = true;
  s.ExcludeWords = u"one\rtwo";
  s.Tolerances = {Fixed(1), Fixed(2), Fixed(3), Fixed(4)};
  s.ExportToTextFilename = "/tmp/out.txt";
  s.PDF2ImageDPI = 150;
  s.WatermarkText.FontSize = 11;
  s.WatermarkText.Angle = 45;
  s.CodePos = {Fixed(12.6), Fixed(-3.4)};

  qs::test::TempFolder folder;
  CabinetOwner file(ASCabNew());
  ASSERT_TRUE(s.SaveToCabGroup("LastSettings", file.get()));
  ASSERT_TRUE(CabSaveToFileA((folder / "settings.cfs").c_str(), file.get()));
  CabinetOwner read(CabLoadFromFileA((folder / "settings.cfs").c_str()));
  ASSERT_TRUE(read);
  CRedactingSettings l;
  ASSERT_TRUE(l.LoadFromCabGroup("LastSettings", read.get(), true));

  EXPECT_EQ(l.CreateNewDocument, false);
  EXPECT_EQ(std::tie(l.StartPage, l.LastPage, l.PageSubset, l.PageSelection, l.SortOrder),
            std::make_tuple(3, 9, 2, 2, 5));
  EXPECT_FALSE(l.DeleteMetadata || l.DeleteAnnotations);
  EXPECT_TRUE(l.DoNotAllowRedactingWithoutExemptionCode);
  EXPECT_EQ(std::tie(l.AnnotationType, l.AnnotationSubject, l.AnnotationNote, l.DictionaryToUse),
            std::tie(s.AnnotationType, s.AnnotationSubject, s.AnnotationNote, s.DictionaryToUse));
  EXPECT_TRUE(l.Color.IsEqual(s.Color));
  EXPECT_TRUE(l.StrokeBoxesColor.IsEqual(s.StrokeBoxesColor));
  EXPECT_TRUE(l.FillBoxesColor.IsEqual(s.FillBoxesColor));
  EXPECT_EQ(l.BorderWidth, 4);
  EXPECT_FALSE(l.DoNotAllowOverlappingAnnotations || l.RemoveAnnotsFormFields ||
               l.RemoveAnnotsFreeText || l.RemoveAnnotsMultimedia || l.RemoveHighlight ||
               l.RemoveCrossout || l.RemoveUnderline || l.RemoveRectangle);
  EXPECT_FALSE(l.SaveLogFile);
  EXPECT_TRUE(l.LogTextOfEncryptedDocuments);
  EXPECT_TRUE(l.SummarizeAnnotations && l.MatchCase && l.CountLineEnds);
  EXPECT_FALSE(l.MatchWholeWords);
  EXPECT_EQ(l.RedactingChar, U'X');
  EXPECT_EQ(l.ImageFill, 255);
  EXPECT_FALSE(l.RedactFormFields || l.AddExemptionBoxes || l.FillBoxes);
  EXPECT_EQ(l.OverlapMethod, 4);
  EXPECT_TRUE(l.StrokeBoxes);
  EXPECT_TRUE(l.PatternMatchingSettings.MarkupPhones);
  EXPECT_EQ(l.PatternMatchingSettings.ExemptionCode, u"(b)(7)(C)");
  EXPECT_TRUE(l.PerformDirectRedacting && l.ModifyAnnots);
  EXPECT_EQ(l.ExpandRedactingAnnots.left, Fixed(1.5));
  EXPECT_EQ(l.ExpandRedactingAnnots.bottom, Fixed(4.25));
  EXPECT_EQ(l.OffsetRedactingAnnots.v, Fixed(2.5));
  EXPECT_FALSE(l.RedactHighlight || l.RedactCrossout || l.RedactUnderline || l.RedactRectangle);
  EXPECT_TRUE(l.ExecuteScriptAfter && l.ExecuteScriptBefore);
  EXPECT_EQ(l.ScriptBefore, s.ScriptBefore);
  EXPECT_EQ(l.ScriptAfter, s.ScriptAfter);
  EXPECT_TRUE(l.UseExcludeWords);
  EXPECT_EQ(l.ExcludeWords, s.ExcludeWords);
  EXPECT_EQ(l.Tolerances.right, Fixed(3));
  EXPECT_EQ(l.ExportToTextFilename, s.ExportToTextFilename);
  EXPECT_EQ(l.PDF2ImageDPI, 150);
  EXPECT_EQ(l.WatermarkText.FontSize, 11);
  EXPECT_EQ(l.WatermarkText.Angle, 45);
  // The code position is stored in whole points.
  EXPECT_EQ(l.CodePos.h, Fixed(13));
  EXPECT_EQ(l.CodePos.v, Fixed(-3));
}

TEST_F(RedactingSettingsTest, StoredCharacterAndCodePositionEdges) {
  CabinetOwner cab(ASCabNew());
  CabPutString("RedactingChar", cab.get(), "");
  CabinetOwner position(ASCabNew());
  ASCabPutInt(position.get(), "x", 40000);
  ASCabPutInt(position.get(), "y", -40000);
  ASCabPutCab(cab.get(), "CodePos", position.release());
  CRedactingSettings s;
  ASSERT_TRUE(s.LoadFromCab(cab.get()));
  EXPECT_EQ(s.RedactingChar, U'\0');
  EXPECT_EQ(s.CodePos.h, fixedPositiveInfinity);
  EXPECT_EQ(s.CodePos.v, fixedNegativeInfinity);
  CabPutString("RedactingChar", cab.get(), "#*");
  ASSERT_TRUE(s.LoadFromCab(cab.get()));
  EXPECT_EQ(s.RedactingChar, U'#');

  // A missing group resets, leaving colours, the removal switches and the dictionary alone.
  s.RemoveHighlight = false;
  s.DictionaryToUse = "Kept";
  s.OverlapMethod = 4;
  EXPECT_FALSE(s.LoadFromCabGroup("Missing", cab.get()));
  EXPECT_EQ(s.OverlapMethod, 2);
  EXPECT_FALSE(s.RemoveHighlight);
  EXPECT_EQ(s.DictionaryToUse, "Kept");
}

// Scripts in a settings file from elsewhere are kept but not armed; the user's own settings
// and edits arm them, and every script handed out is named in the log.
TEST_F(RedactingSettingsTest, ScriptsFromACabinetAreNotArmedSilently) {
  CRedactingSettings source;
  source.SetScripts(true, u"doBefore()", true, u"doAfter()");
  CabinetOwner cab(ASCabNew());
  source.SaveToCab(cab.get());

  CRedactingSettings foreign;
  ASSERT_TRUE(foreign.LoadFromCab(cab.get()));
  EXPECT_EQ(foreign.ScriptBefore, u"doBefore()");  // the keys are kept
  CStringW script;
  EXPECT_FALSE(foreign.ScriptToRun(true, script));
  EXPECT_FALSE(foreign.ScriptToRun(false, script));
  EXPECT_TRUE(script.empty());
  ASSERT_EQ(foreign.Log.GetLineCount(), 2);
  EXPECT_NE(foreign.Log.GetLines()[0].find("not run"), CString::npos);

  CRedactingSettings own;
  ASSERT_TRUE(own.LoadFromCab(cab.get(), true));
  ASSERT_TRUE(own.ScriptToRun(true, script));
  EXPECT_EQ(script, u"doBefore()");
  ASSERT_TRUE(own.ScriptToRun(false, script));
  EXPECT_EQ(script, u"doAfter()");
  ASSERT_EQ(own.Log.GetLineCount(), 2);
  EXPECT_NE(own.Log.GetLines()[0].find("doBefore()"), CString::npos);
  EXPECT_NE(own.Log.GetLines()[1].find("doAfter()"), CString::npos);

  foreign.SetScripts(true, u"mine()", false, u"");
  EXPECT_TRUE(foreign.ScriptToRun(true, script));
}

// The redacting character is any Unicode character, stored as its own UTF-8 text.
TEST_F(RedactingSettingsTest, RedactingCharacterKeepsItsUnicodeCharacter) {
  const struct {
    char32_t character;
    const char* stored;
  } cases[] = {
      {U'*', "*"}, {U'\u2588', "\u2588"}, {U'\u00E9', "\u00E9"}, {U'\U0001F512', "\U0001F512"}};
  for (const auto& c : cases) {
    CRedactingSettings s;
    s.RedactingChar = c.character;
    CabinetOwner cab(ASCabNew());
    ASSERT_TRUE(s.SaveToCab(cab.get()));
    CString stored;
    CabGetString(stored, "RedactingChar", cab.get(), "");
    EXPECT_EQ(stored, c.stored);
    CRedactingSettings loaded;
    ASSERT_TRUE(loaded.LoadFromCab(cab.get()));
    EXPECT_EQ(loaded.RedactingChar, c.character) << c.stored;
  }
}

}  // namespace redacting_settings_test
