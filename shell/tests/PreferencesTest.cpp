// The last-used settings file and preference files: what is read back, which groups survive a
// save, what the user is told about a file that is not a settings file, and scripts that
// arrive in a file from elsewhere.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include <platform/Unicode.h>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <engine/RedactingDictionary.h>
#include <host/HostTestHooks.h>
#include <platform/CommonDialogs.h>
#include <platform/Controls.h>
#include <platform/PropertySheet.h>
#include <resources/DialogTemplates.h>
#include <shell/CommandHandlers.h>
#include <shell/Preferences.h>
#include <shell/QuillshadeApp.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace preferences_test {

class Preferences : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    savedFile_ = theApp.m_strSettingsFile;
    theApp.m_strSettingsFile = temp_ / "Quillshade.cfs";
    CurrentSettings().SetDefaults();
    qs::host::ClearRecordedAlerts();
  }
  void TearDown() override {
    qs::platform::SetDialogDriver({});
    qs::platform::ResetCommonDialogs();
    theApp.m_strSettingsFile = savedFile_;
    CurrentSettings().SetDefaults();
    qs::host::SetAlertAnswer(false);
  }
  std::string LastAlert() const {
    const auto& alerts = qs::host::RecordedAlerts();
    return alerts.empty() ? "" : alerts.back().text;
  }

  CString savedFile_;
  qs::test::TempFolder temp_;
};

TEST_F(Preferences, TheLastUsedFileKeepsItsOtherGroupsAndReadsBack) {
  // A first start: no file, the defaults; the save makes the file with the one group.
  LoadLastSettings();
  EXPECT_EQ(CurrentSettings().OverlapMethod, CRedactingSettings().OverlapMethod);
  CurrentSettings().OverlapMethod = 3;
  SaveLastSettings();
  CabinetOwner saved(CabLoadFromFileA(theApp.m_strSettingsFile.c_str()));
  ASSERT_TRUE(saved);
  EXPECT_EQ(ASCabNumEntries(saved.get()), 1);
  ASCabPutInt(saved.get(), "OtherGroup", 7);
  ASSERT_TRUE(CabSaveToFileA(theApp.m_strSettingsFile.c_str(), saved.get()));
  SaveLastSettings();
  CabinetOwner again(CabLoadFromFileA(theApp.m_strSettingsFile.c_str()));
  EXPECT_EQ(ASCabGetInt(again.get(), "OtherGroup", 0), 7);
  CurrentSettings().SetDefaults();
  LoadLastSettings();
  EXPECT_EQ(CurrentSettings().OverlapMethod, 3);
}

// A last-used file mended by hand with values of the wrong kind: the user is told which, in
// which file; those keys keep their defaults, the others are read, and the next save puts
// the file right.
TEST_F(Preferences, ValuesOfTheWrongKindInTheLastUsedFileAreNamedAndTakeTheirDefaults) {
  temp_.Write("Quillshade.cfs", R"(QSCAB 1
"LastSettings" = cab {
  "SaveLogFile" = int 7
  "OverlapMethod" = int 4
  "PatternMatchingSettings" = cab {
    "MarkupSSN" = text "yes"
    "MarkupEmails" = bool true
  }
}
END
)");
  LoadLastSettings();
  EXPECT_EQ(LastAlert(), "The last-used settings in " + theApp.m_strSettingsFile +
                             " could not all be read: SaveLogFile must be true or false, not an "
                             "integer; PatternMatchingSettings/MarkupSSN must be true or false, "
                             "not a text. These settings keep their default values.");
  EXPECT_EQ(CurrentSettings().OverlapMethod, 4);
  EXPECT_TRUE(CurrentSettings().SaveLogFile);
  EXPECT_TRUE(CurrentSettings().PatternMatchingSettings.MarkupEmails);
  SaveLastSettings();
  CabinetOwner saved(CabLoadFromFileA(theApp.m_strSettingsFile.c_str()));
  ASSERT_TRUE(saved);
  ASCab group = ASCabGetCab(saved.get(), kLastSettingsGroup);
  EXPECT_EQ(ASCabGetType(group, "SaveLogFile"), kASValueBool);
  EXPECT_EQ(ASCabGetInt(group, "OverlapMethod", 0), 4);
}

// The pass phrase of enciphered dictionaries is a setting of the installation: read from the
// last-used file when it is there and well formed, the default otherwise (with a note), and
// never written back by a save.
TEST_F(Preferences, TheDictionaryPassPhraseIsReadFromTheLastUsedFileAndNeverWritten) {
  const struct {
    std::string entry;
    std::string phrase;
    bool noted;
  } cases[] = {
      {"", kDefaultDictionaryPassPhrase, false},
      {"\"DictionaryPassPhrase\" = text \"other0phrase0other0phras\"\n", "other0phrase0other0phras",
       false},
      {"\"DictionaryPassPhrase\" = text \"Short\"\n", kDefaultDictionaryPassPhrase, true},
      {"\"DictionaryPassPhrase\" = int 7\n", kDefaultDictionaryPassPhrase, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    qs::host::ClearRecordedAlerts();
    temp_.Write("Quillshade.cfs", "QSCAB 1\n" + c.entry + "END\n");
    LoadLastSettings();
    EXPECT_EQ(GetDictionaryPassPhrase(), c.phrase);
    EXPECT_EQ(LastAlert().find("DictionaryPassPhrase must be a text of 24 lower-case letters") !=
                  std::string::npos,
              c.noted)
        << LastAlert();
    SaveLastSettings();
    EXPECT_EQ(temp_.Read("Quillshade.cfs").find("other0phrase") != std::string::npos,
              c.phrase != kDefaultDictionaryPassPhrase);
    EXPECT_EQ(temp_.Read("Quillshade.cfs").find(kDefaultDictionaryPassPhrase), std::string::npos);
  }
  temp_.Write("Quillshade.cfs", "QSCAB 1\nEND\n");
  LoadLastSettings();
}

// A last-used file that is there but cannot be read (one bad value, cut short, binary,
// empty, a pipe): the user is told which file and why, the defaults are used, and no save
// writes over it, so its pass phrase is never lost. Once it reads again, saves go on.
TEST_F(Preferences, AnUnreadableLastUsedFileIsNamedAndNeverSavedOver) {
  const std::string good =
      "QSCAB 1\n\"DictionaryPassPhrase\" = text \"other0phrase0other0phras\"\n"
      "\"LastSettings\" = cab {\n  \"OverlapMethod\" = int 4\n  \"AnnotationNote\" = string "
      "\"a\\tb\"\n}\nEND\n";
  std::string badValue = good;
  badValue.replace(badValue.find("a\\tb"), 4, "a\\qb");
  const struct {
    const char* name;
    std::string text;
    const char* reason;
  } cases[] = {
      {"one bad value", badValue, "cannot be read: line 5: bad escape \\q in a string"},
      {"cut short", good.substr(0, good.size() - 6), "cannot be read: "},
      {"binary", std::string("\x1f\x8b\x08\0\xff\xfe", 6), "cannot be read: line 1: "},
      {"empty", "", "cannot be read: "},
      {"a pipe", "", "is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qs::host::ClearRecordedAlerts();
    std::filesystem::remove(theApp.m_strSettingsFile);
    if (std::string(c.name) == "a pipe")
      ASSERT_EQ(mkfifo(theApp.m_strSettingsFile.c_str(), 0600), 0);
    else
      temp_.Write("Quillshade.cfs", c.text);
    LoadLastSettings();
    EXPECT_EQ(
        LastAlert().rfind("The settings file " + theApp.m_strSettingsFile + " " + c.reason, 0), 0u)
        << LastAlert();
    EXPECT_NE(LastAlert().find("the file is left as it is"), std::string::npos) << LastAlert();
    EXPECT_EQ(GetDictionaryPassPhrase(), kDefaultDictionaryPassPhrase);
    EXPECT_EQ(CurrentSettings().OverlapMethod, CRedactingSettings().OverlapMethod);
    CurrentSettings().OverlapMethod = 1;
    SaveLastSettings();
    if (std::string(c.name) == "a pipe") {
      EXPECT_TRUE(std::filesystem::is_fifo(theApp.m_strSettingsFile));
    } else {
      EXPECT_EQ(temp_.Read("Quillshade.cfs"), c.text);
    }
  }
  // Mended: read, and saved again.
  std::filesystem::remove(theApp.m_strSettingsFile);
  temp_.Write("Quillshade.cfs", good);
  LoadLastSettings();
  EXPECT_EQ(GetDictionaryPassPhrase(), "other0phrase0other0phras");
  EXPECT_EQ(CurrentSettings().OverlapMethod, 4);
  CurrentSettings().OverlapMethod = 1;
  SaveLastSettings();
  EXPECT_NE(temp_.Read("Quillshade.cfs").find("\"OverlapMethod\" = int 1"), std::string::npos);
  EXPECT_NE(temp_.Read("Quillshade.cfs").find("other0phrase0other0phras"), std::string::npos);
  temp_.Write("Quillshade.cfs", "QSCAB 1\nEND\n");
  LoadLastSettings();
}

TEST_F(Preferences, PreferenceFilesSayWhatIsWrongAndTheirScriptsAreNotArmed) {
  // Saved and loaded back; the file holds only "Settings".
  CurrentSettings().OverlapMethod = 4;
  const std::string file = temp_ / "mine.qsf";
  ASSERT_TRUE(SavePreferencesFile(file));
  CabinetOwner saved(CabLoadFromFileA(file.c_str()));
  ASSERT_TRUE(saved);
  EXPECT_EQ(ASCabNumEntries(saved.get()), 1);
  EXPECT_TRUE(ASCabKnown(saved.get(), kPreferenceFileGroup));
  // A script switched on in a file from elsewhere loads, but is not armed.
  ASCab group = ASCabGetCab(saved.get(), kPreferenceFileGroup);
  ASCabPutBool(group, "ExecuteScriptBefore", true);
  ASSERT_TRUE(CabSaveToFileA(file.c_str(), saved.get()));
  CurrentSettings().SetDefaults();
  ASSERT_TRUE(LoadPreferencesFile(file));
  EXPECT_EQ(CurrentSettings().OverlapMethod, 4);
  EXPECT_TRUE(CurrentSettings().ExecuteScriptBefore);
  EXPECT_FALSE(CurrentSettings().AreScriptsArmed());

  const struct {
    std::string name;
    std::string bytes;
    std::string alert;
  } cases[] = {
      {"text.qsf", "not a cabinet", "Invalid file format. Can't read settings from file."},
      {"nogroup.qsf", "QSCAB 1\n\"Other\" = int 1\nEND\n",
       "Corrupted file format. Can't load settings."},
  };
  // Neither file changes the current settings.
  CurrentSettings().OverlapMethod = 3;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(LoadPreferencesFile(temp_.Write(c.name, c.bytes)));
    EXPECT_EQ(LastAlert(), c.alert);
    EXPECT_EQ(CurrentSettings().OverlapMethod, 3);
  }
  EXPECT_FALSE(SavePreferencesFile(temp_.Write("blocker", "x") + "/mine.qsf"));
  EXPECT_EQ(LastAlert(), "Can't save settings to a file. System error.");
}

// The "Manage Preferences" commands as the user meets them: the file dialogs choose the
// file; a loaded file is shown at once in the preferences sheet; a file that cannot be read
// is reported and changes nothing; the last-used file is written by "Preferences..." only.
TEST_F(Preferences, TheFileCommandsSaveAndLoadThroughTheFileDialogs) {
  using qs::platform::CommonDialogKind;
  const auto answer = [](const std::string& path) {
    qs::platform::CommonDialogAnswer given;
    given.path = qs::platform::Utf8ToUtf16(path);
    return given;
  };
  int sheets = 0;
  int loadedOverlap = -1;
  qs::platform::SetDialogDriver([&](HWND window) {
    auto* sheet = dynamic_cast<CPropertySheet*>(CDialog::FromHandle(window));
    ASSERT_NE(nullptr, sheet);
    ++sheets;
    EXPECT_EQ("Redacting Preferences", sheet->GetTitle());
    EXPECT_GE(sheet->GetPageCount(), 5);
    loadedOverlap = CurrentSettings().OverlapMethod;
    sheet->PressButton(PSBTN_CANCEL);
  });

  CurrentSettings().OverlapMethod = 4;
  CurrentSettings().AnnotationSubject = "Saved";
  const std::string file = temp_ / "mine.qsf";
  qs::platform::ScriptCommonDialog(CommonDialogKind::kSaveFile, answer(file));
  OnSavePreferences(nullptr);
  ASSERT_EQ(qs::host::RecordedAlerts().size(), 1u);
  EXPECT_EQ(qs::host::RecordedAlerts()[0].text, "Preferences saved to " + file);
  qs::host::ClearRecordedAlerts();
  CabinetOwner saved(CabLoadFromFileA(file.c_str()));
  ASSERT_TRUE(saved);
  EXPECT_EQ(ASCabGetInt(ASCabGetCab(saved.get(), kPreferenceFileGroup), "OverlapMethod", 0), 4);

  // A cancelled save writes nothing; a cancelled open changes nothing and shows nothing.
  qs::platform::ScriptCommonDialog(CommonDialogKind::kSaveFile, std::nullopt);
  OnSavePreferences(nullptr);
  CurrentSettings().OverlapMethod = 0;
  CurrentSettings().AnnotationSubject = "Changed";
  qs::platform::ScriptCommonDialog(CommonDialogKind::kOpenFile, std::nullopt);
  OnLoadPreferences(nullptr);
  EXPECT_EQ(CurrentSettings().OverlapMethod, 0);
  EXPECT_EQ(sheets, 0);

  // Loaded, then shown; cancelling the sheet keeps what was loaded.
  qs::platform::ScriptCommonDialog(CommonDialogKind::kOpenFile, answer(file));
  OnLoadPreferences(nullptr);
  EXPECT_EQ(sheets, 1);
  EXPECT_EQ(loadedOverlap, 4);
  EXPECT_EQ(CurrentSettings().OverlapMethod, 4);
  EXPECT_EQ(CurrentSettings().AnnotationSubject, "Saved");
  EXPECT_FALSE(std::filesystem::exists(theApp.m_strSettingsFile));
  const auto asked = qs::platform::TakeCommonDialogs();
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[0].kind, CommonDialogKind::kSaveFile);
  EXPECT_EQ(asked[2].kind, CommonDialogKind::kOpenFile);

  const struct {
    std::string name;
    std::string bytes;
    std::string alert;
  } broken[] = {
      {"text.qsf", "not a cabinet", "Invalid file format. Can't read settings from file."},
      {"nogroup.qsf", "QSCAB 1\n\"Other\" = int 1\nEND\n",
       "Corrupted file format. Can't load settings."},
      {"group-not-a-cab.qsf", "QSCAB 1\n\"Settings\" = int 1\nEND\n",
       "Corrupted file format. Can't load settings."},
      {"missing.qsf", "", "Invalid file format. Can't read settings from file."},
  };
  CurrentSettings().OverlapMethod = 3;  // not the default
  for (const auto& c : broken) {
    SCOPED_TRACE(c.name);
    qs::host::ClearRecordedAlerts();
    const std::string path = c.bytes.empty() ? temp_ / c.name : temp_.Write(c.name, c.bytes);
    qs::platform::ScriptCommonDialog(CommonDialogKind::kOpenFile, answer(path));
    OnLoadPreferences(nullptr);
    EXPECT_EQ(LastAlert(), c.alert);
    EXPECT_EQ(CurrentSettings().OverlapMethod, 3);
  }
  EXPECT_EQ(sheets, 1);

  qs::host::ClearRecordedAlerts();
  qs::platform::ScriptCommonDialog(CommonDialogKind::kSaveFile,
                                   answer(temp_.Write("blocker", "x") + "/mine.qsf"));
  OnSavePreferences(nullptr);
  EXPECT_EQ(LastAlert(), "Can't save settings to a file. System error.");
}

// "Preferences...": all pages over the current settings; the last-used file is written after
// the sheet whether it ended with OK or Cancel.
TEST_F(Preferences, ThePreferencesCommandWritesTheLastUsedFileAfterTheSheet) {
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    std::remove(theApp.m_strSettingsFile.c_str());
    CurrentSettings().RedactUnderline = false;
    qs::platform::SetDialogDriver([&](HWND window) {
      auto* sheet = dynamic_cast<CPropertySheet*>(CDialog::FromHandle(window));
      ASSERT_NE(nullptr, sheet);
      for (int i = 0; i < sheet->GetPageCount(); ++i) {
        if (sheet->GetPage(i)->Template()->id == IDD_PREF_REDACTING_AREAS) {
          ASSERT_TRUE(sheet->SetActivePage(i));
        }
      }
      SendMessageW(sheet->GetActivePage()->GetDlgItem(IDC_REDACT_UNDERLINE), BM_CLICK, 0, 0);
      sheet->PressButton(ok ? PSBTN_OK : PSBTN_CANCEL);
    });
    OnPreferences(nullptr);
    EXPECT_EQ(CurrentSettings().RedactUnderline, ok);
    CabinetOwner saved(CabLoadFromFileA(theApp.m_strSettingsFile.c_str()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(ASCabGetBool(ASCabGetCab(saved.get(), kLastSettingsGroup), "RedactUnderline", !ok),
              ok);
  }
}

TEST_F(Preferences, ResettingAsksAndKeepsTheColours) {
  CurrentSettings().OverlapMethod = 4;
  CurrentSettings().Color.SetFromCOLORREF(0x00336699);
  const COLORREF colour = CurrentSettings().Color.ToCOLORREF();
  qs::host::SetAlertAnswer(false);
  OnResetPreferences();
  EXPECT_EQ(CurrentSettings().OverlapMethod, 4);
  qs::host::SetAlertAnswer(true);
  OnResetPreferences();
  EXPECT_EQ(CurrentSettings().OverlapMethod, CRedactingSettings().OverlapMethod);
  EXPECT_EQ(CurrentSettings().Color.ToCOLORREF(), colour);
}

}  // namespace preferences_test
