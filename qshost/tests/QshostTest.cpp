// qshost as a user runs it: the real plug-in from the build's plug-in folder, and folders
// with no plug-in or broken ones.
#include <gtest/gtest.h>

#include "QshostRun.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <testsupport/TestFiles.h>

namespace fs = std::filesystem;

namespace qshost_test {

using qs::test::TempFolder;

// An empty output would fail every search below, so the status alone does not pass the test.
TEST(Qshost, HelpListsTheCommands) {
  const QshostRun run = Qshost("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("Commands:"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("info"), std::string::npos);
  EXPECT_NE(run.output.find("--plugins DIR"), std::string::npos);
}

// With no arguments the host goes through the whole life of the plug-in, from set-up to unload. A
// table may be served at a higher version than the plug-in asked for: AcroSupport asks 0x60000 and
// gets 0x80000.
TEST(Qshost, ReportsThePlugInsHandshakeAndTables) {
  const QshostRun run = Qshost("");
  EXPECT_EQ(run.status, 0) << run.output;
  // Each search starts at the beginning of the output, so the order of the lines is not checked.
  // The blanks between the columns are part of the match: a change of their width in the report
  // fails here.
  for (const char* line : {"Plug-in Quillshade.api", "Extension name: KRVN:Quillshade",
                           "Handshake version: 0x20000", "Set-up: succeeded",
                           "Handshake: succeeded", "AcroSupport     asked 0x60000  served 0x80000",
                           "PDSysFont       asked 0x40000  served 0x60000",
                           "Forms           asked 0x10002  served 0x10002", "Init: succeeded",
                           "Unload Quillshade.api: succeeded"})
    EXPECT_NE(run.output.find(line), std::string::npos) << "missing \"" << line << "\" in\n"
                                                        << run.output;
}

TEST(Qshost, ActsAsAnOlderHost) {
  // One step below the 0x20000 of a plain run is enough for set-up to fail, and the exit status
  // becomes 1.
  const QshostRun oldHandshake = Qshost("--handshake 0x10000");
  EXPECT_EQ(oldHandshake.status, 1);
  EXPECT_NE(oldHandshake.output.find("Handshake version: 0x10000"), std::string::npos);
  EXPECT_NE(oldHandshake.output.find("Set-up: failed"), std::string::npos) << oldHandshake.output;

  // 0x40005 is less than the 0x60000 served by default but not less than the 0x40000 asked for, so
  // the run still succeeds.
  const QshostRun oldFonts = Qshost("--table PDSysFont=0x40005");
  EXPECT_EQ(oldFonts.status, 0) << oldFonts.output;
  EXPECT_NE(oldFonts.output.find("PDSysFont       asked 0x40000  served 0x40005"),
            std::string::npos);

  // A table that is withheld altogether stops the plug-in at import and register, after the
  // handshake.
  const QshostRun noForms = Qshost("--without-table Forms");
  EXPECT_EQ(noForms.status, 1);
  EXPECT_NE(noForms.output.find("Forms           asked 0x10002  not served"), std::string::npos)
      << noForms.output;
  EXPECT_NE(noForms.output.find("Import and register: failed"), std::string::npos);
}

// The exit status tells two cases apart: 2 when the folder is missing or holds no plug-in, 1 when
// a file was taken as a plug-in but could not be used.
TEST(Qshost, BadFoldersAndFilesGiveClearErrors) {
  const QshostRun missing = Qshost("--plugins /nonexistent/plug_ins");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.output.find("\"/nonexistent/plug_ins\" does not exist"), std::string::npos)
      << missing.output;

  TempFolder empty;
  const QshostRun none = Qshost("--plugins " + empty.Path());
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.output.find("no plug-in"), std::string::npos) << none.output;

  TempFolder broken;
  // The unnamed stream is destroyed at the end of this statement, so the text is written and the
  // file closed before qshost starts.
  std::ofstream(broken / "Broken.api") << "not a shared object";
  const QshostRun bad = Qshost("--plugins " + broken.Path());
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.output.find("Plug-in Broken.api"), std::string::npos) << bad.output;
  EXPECT_NE(bad.output.find("Error: cannot load"), std::string::npos) << bad.output;

  // A real shared object that is not a plug-in, beside the real plug-in, which still loads.
  TempFolder mixed;
  fs::copy_file(fs::path(QS_PLUGIN_DIR) / "Quillshade.api", mixed / "Quillshade.api");
  // This library does load, so the error is the missing PlugInMain and not the "cannot load" that
  // Broken.api gives.
  fs::copy_file(QS_PLATFORM_LIB, mixed / "NotAPlugIn.api");
  const QshostRun mixedRun = Qshost("--plugins " + mixed.Path());
  // One bad file is enough for status 1, even though the plug-in beside it runs through to its
  // unload.
  EXPECT_EQ(mixedRun.status, 1);
  EXPECT_NE(mixedRun.output.find("Error: not a plug-in: it has no PlugInMain"), std::string::npos)
      << mixedRun.output;
  EXPECT_NE(mixedRun.output.find("Unload Quillshade.api: succeeded"), std::string::npos)
      << mixedRun.output;
}

// In order: a table without its version, an unknown table, a version that is no number, an unknown
// command and an option without its value. Each gives 2, the status a missing folder gives too.
TEST(Qshost, BadArgumentsAreRefused) {
  EXPECT_EQ(Qshost("--table Cos").status, 2);
  EXPECT_EQ(Qshost("--table NoSuchTable=0x10000").status, 2);
  EXPECT_EQ(Qshost("--handshake lots").status, 2);
  EXPECT_EQ(Qshost("frobnicate").status, 2);
  EXPECT_EQ(Qshost("--plugins").status, 2);
  const QshostRun unknown = Qshost("--unknown-option");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.output.find("unknown option --unknown-option"), std::string::npos);
}

// Host errors are caught across the module boundary: the probe's init catches one the host
// raised, and the host catches the one the probe's unload raises.
TEST(Qshost, HostErrorsCrossTheModuleBoundary) {
  TempFolder folder;
  fs::copy_file(QS_PROBE_PLUGIN, folder / "Probe.api");
  const QshostRun run = Qshost("--plugins " + folder.Path());
  EXPECT_NE(run.output.find("Extension name: QS:Probe"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Init: succeeded"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Unload Probe.api: failed (unload raised: An error occurred.)"),
            std::string::npos)
      << run.output;
  // A failed unload is reported in the output but leaves the exit status at 0, unlike a failed
  // set-up or import, which gives 1.
  EXPECT_EQ(run.status, 0);
}

}  // namespace qshost_test
