// The application object: paths derived from the plug-in file, first-run copies into the
// per-user folder that later starts never overwrite, and the pattern file.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include <dialogs/ExemptionCode.h>
#include <engine/PatternMatchingSettings.h>
#include <shell/QuillshadeApp.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace quillshade_app_test {

// Runs the application object's start against a pretend plug-in folder and checks which paths it
// derives, which files it leaves in the user's data folder and which patterns it holds. The
// fixture sends XDG_DATA_HOME into a temporary folder before a test body runs, so a start writes
// there and not into the real account. A fixture test writes its plug-in files first, then calls
// InitInstance with the module path, then reads the results back. The last test does without the
// fixture and starts from the files in QS_PLUGIN_DIR.
TEST(QuillshadeApp, DerivedPathsReplaceOnlyTheFileExtension) {
  const struct {
    const char* module;
    const char* expected;
  } cases[] = {
      {"/opt/X.API/plug_ins/Quillshade.api", "/opt/X.API/plug_ins/Quillshade_REGEXP.TXT"},
      {"/p/plugin.API", "/p/plugin_REGEXP.TXT"},
      {"/p/plugin", "/p/plugin_REGEXP.TXT"},
      {"/p.d/.hidden", "/p.d/.hidden_REGEXP.TXT"},
  };
  // The dots in X.API and p.d belong to folders and the leading dot of .hidden starts a name, so
  // none of them is cut; /p/plugin.API loses .API and becomes /p/plugin_REGEXP.TXT.
  for (const auto& c : cases) EXPECT_EQ(DerivedPluginPath(c.module, "_REGEXP.TXT"), c.expected);
  // The suffix is joined without a separator, so an underscore appears only when the caller passes
  // one.
  EXPECT_EQ(DerivedPluginPath("/a/Quillshade.api", "CODES.CFS"), "/a/QuillshadeCODES.CFS");
}

class QuillshadeAppStart : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    const char* old = std::getenv("XDG_DATA_HOME");
    saved_ = old != nullptr ? old : "";
    // Kept apart from saved_, which is empty both for an unset variable and for one set to
    // nothing; TearDown must unset the first and restore the second.
    hadValue_ = old != nullptr;
    setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
  }
  void TearDown() override {
    if (hadValue_) {
      setenv("XDG_DATA_HOME", saved_.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }
  qs::test::TempFolder folder_;
  std::string saved_;
  bool hadValue_ = false;
};

TEST_F(QuillshadeAppStart, FirstRunSeedsAndLaterRunsNeverOverwrite) {
  const std::string module = folder_.Write("plug_ins/Quillshade.api", "module");
  folder_.Write("plug_ins/QuillshadeCODES.CFS", "codes v1");
  folder_.Write("plug_ins/QuillshadeDICT.CFS", "dict v1");
  folder_.Write("plug_ins/Quillshade_REGEXP.TXT", "PHONE=\\d{3}-\\d{4}\n# note\nEMAIL=x@y\n");
  CQuillshadeApp app;
  ASSERT_TRUE(app.InitInstance(module));
  EXPECT_TRUE(app.GetStartupProblems().empty());
  const std::string user = folder_ / "data/Korvane/Quillshade";
  EXPECT_EQ(app.m_strCodesFile, user + "/QuillshadeCodesLocal.cfs");
  // The code editors and the tool's palette read the same file.
  EXPECT_EQ(GetExemptionCodesFile(), app.m_strCodesFile);
  EXPECT_EQ(app.m_strDictionaryFile, user + "/QuillshadeDictLocal.cfs");
  EXPECT_EQ(app.m_strSettingsFile, user + "/Quillshade.cfs");
  // The manual stays beside the plug-in and is not copied. It is not written here either, and the
  // start still reports no problem.
  EXPECT_EQ(app.m_strManualFile, folder_ / "plug_ins/QuillshadeManual.PDF");
  EXPECT_EQ(folder_.Read("data/Korvane/Quillshade/QuillshadeCodesLocal.cfs"), "codes v1");
  EXPECT_EQ(folder_.Read("data/Korvane/Quillshade/QuillshadeDictLocal.cfs"), "dict v1");
  // Two entries come from three lines: the one starting with # gives none, and the backslashes of
  // the expression are kept as written.
  EXPECT_EQ(app.m_mapRegExp, (CMapStringToString{{"PHONE", "\\d{3}-\\d{4}"}, {"EMAIL", "x@y"}}));
  EXPECT_EQ(BuiltInPatterns(), app.m_mapRegExp);

  folder_.Write("data/Korvane/Quillshade/QuillshadeCodesLocal.cfs", "user's codes");
  folder_.Write("plug_ins/QuillshadeCODES.CFS", "codes v2");
  // Both shipped files change, but only the codes copy was edited by the user. The dictionary copy
  // must still read v1, so an untouched copy is not refreshed either.
  folder_.Write("plug_ins/QuillshadeDICT.CFS", "dict v2");
  CQuillshadeApp again;
  ASSERT_TRUE(again.InitInstance(module));
  EXPECT_EQ(folder_.Read("data/Korvane/Quillshade/QuillshadeCodesLocal.cfs"), "user's codes");
  EXPECT_EQ(folder_.Read("data/Korvane/Quillshade/QuillshadeDictLocal.cfs"), "dict v1");
}

// A fresh account has no data folder yet: every missing level is made, for the user only.
TEST_F(QuillshadeAppStart, MissingDataFoldersAreMadeForTheUserOnly) {
  setenv("XDG_DATA_HOME", (folder_ / "home/.local/share").c_str(), 1);
  const std::string module = folder_.Write("plug_ins/Quillshade.api", "module");
  folder_.Write("plug_ins/QuillshadeCODES.CFS", "codes v1");
  folder_.Write("plug_ins/QuillshadeDICT.CFS", "dict v1");
  folder_.Write("plug_ins/Quillshade_REGEXP.TXT", "PHONE=x\n");
  CQuillshadeApp app;
  ASSERT_TRUE(app.InitInstance(module));
  EXPECT_TRUE(app.GetStartupProblems().empty());
  EXPECT_EQ(folder_.Read("home/.local/share/Korvane/Quillshade/QuillshadeDictLocal.cfs"),
            "dict v1");
  struct stat info {};
  ASSERT_EQ(stat((folder_ / "home/.local/share/Korvane").c_str(), &info), 0);
  // The mask drops the file type bits from st_mode, leaving 0700: full access for the owner, none
  // for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(QuillshadeAppStart, MissingPatternFileIsReported) {
  const std::string module = folder_.Write("plug_ins/Quillshade.api", "module");
  CQuillshadeApp app;
  ASSERT_TRUE(app.InitInstance(module));
  ASSERT_FALSE(app.GetStartupProblems().empty());
  bool named = false;
  // The codes and dictionary files are absent too, so the list is searched for the pattern file's
  // name instead of expecting it at a fixed place.
  for (const CString& problem : app.GetStartupProblems()) {
    named = named || problem.find("Quillshade_REGEXP.TXT") != CString::npos;
  }
  EXPECT_TRUE(named);
  EXPECT_TRUE(app.m_mapRegExp.empty());
}

// The files the build installs beside the plug-in are the shipped ones, and their pattern
// file holds every name the switches need.
TEST(QuillshadeApp, BuildInstallsTheShippedFiles) {
  CQuillshadeApp app;
  const char* data = std::getenv("XDG_DATA_HOME");
  qs::test::TempFolder folder;
  setenv("XDG_DATA_HOME", folder.Path().c_str(), 1);
  app.InitInstance(QS_PLUGIN_DIR "/Quillshade.api");
  if (data != nullptr) {
    setenv("XDG_DATA_HOME", data, 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  EXPECT_TRUE(app.GetStartupProblems().empty());
  for (const CString& name : BuiltInPatternNames())
    EXPECT_TRUE(app.m_mapRegExp.count(name)) << name;
  EXPECT_FALSE(folder.Read("Korvane/Quillshade/QuillshadeCodesLocal.cfs").empty());
}

}  // namespace quillshade_app_test
