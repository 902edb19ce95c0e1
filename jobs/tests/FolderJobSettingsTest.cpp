// The folder job's settings through a cabinet file: every field back, no password in clear,
// the defaults of missing keys, and the parts whose absence fails the read.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <jobs/FolderJobSettings.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace folder_job_settings_test {

// The user's protection key is made in a config folder of the test's own.
class FolderJobSettingsTest : public qs::test::PlugInTestWithOwnConfig {};

// Saving and loading both happen inside one fixture, so the key that protects the passwords is
// still there when they are read back. The cabinet goes through a real file because the test must
// look at the bytes that reach the disk.
TEST_F(FolderJobSettingsTest, RoundTripsThroughACabinetFileWithoutPasswordsInClear) {
  CFolderJobSettings job;
  job.CreatePortfolio = true;
  // The umlauts here and in the destination folder show that paths survive the file beyond plain
  // ASCII.
  job.InputFolders = {u"/data/in", u"/data/Ärger"};
  job.PDFOnly = true;
  job.AddBookmarks = true;
  job.TransferBookmarks = true;
  job.CreateReportFile = false;
  job.SecuritySettings.PasswordProtect = true;
  job.SecuritySettings.Password = "Folder-Open-4411";
  // The two passwords differ, so a reader or writer that mixed them up would be noticed.
  job.SecuritySettings.PermPassword = "Folder-Perm-5522";
  job.SecuritySettings.CanPrint = false;
  job.FilenameSettings.BaseFilename = "Batch";
  job.FilenameSettings.MaxLength = 40;
  job.MinMaxLength = 9;
  job.CreateCoverPage = false;
  job.ProcessSubfolders = true;
  job.AllowedFileExtensions = {{u"doc", u"Word"}, {u"tif", u"Image"}};
  job.PostProcessing = 2;
  job.DestinationFolder = u"/data/out/Übersicht";

  CabinetOwner cab(ASCabNew());
  ASCabPutInt(cab.get(), "Foreign", 7);
  ASSERT_TRUE(job.SaveToCab(cab.get()));
  EXPECT_TRUE(ASCabKnown(cab.get(), "Foreign"));  // the folder job's writer keeps other keys
  qs::test::TempFolder folder;
  const std::string file = folder / "folder.cab";
  ASSERT_TRUE(CabSaveToFileA(file.c_str(), cab.get()));
  const std::string bytes = folder.Read("folder.cab");
  // Only the first part of each password is searched for, so a clear text that was cut short would
  // be found as well.
  EXPECT_EQ(bytes.find("Folder-Open"), std::string::npos);
  EXPECT_EQ(bytes.find("Folder-Perm"), std::string::npos);

  CabinetOwner loaded(CabLoadFromFileA(file.c_str()));
  ASSERT_TRUE(loaded);
  CFolderJobSettings back;
  // A list read from the cabinet must replace this entry, not be appended to it.
  back.InputFolders = {u"stale"};
  ASSERT_TRUE(back.LoadFromCab(loaded.get()));
  EXPECT_TRUE(back.CreatePortfolio);
  EXPECT_EQ(back.InputFolders, job.InputFolders);
  EXPECT_TRUE(back.PDFOnly);
  EXPECT_TRUE(back.AddBookmarks);
  EXPECT_TRUE(back.TransferBookmarks);
  EXPECT_FALSE(back.CreateReportFile);
  EXPECT_EQ(back.SecuritySettings.Password, "Folder-Open-4411");
  EXPECT_EQ(back.SecuritySettings.PermPassword, "Folder-Perm-5522");
  // Printing is the permission bit with value 4. All other bits stay set, so 0xFFFFFFFF less 4
  // gives 0xFFFFFFFB.
  EXPECT_EQ(back.SecuritySettings.GetPermissionFlags(), 0xFFFFFFFBU);
  EXPECT_EQ(back.FilenameSettings.BaseFilename, "Batch");
  EXPECT_EQ(back.FilenameSettings.MaxLength, 40);
  EXPECT_EQ(back.MinMaxLength, 9);
  EXPECT_FALSE(back.CreateCoverPage);
  EXPECT_TRUE(back.ProcessSubfolders);
  EXPECT_EQ(back.AllowedFileExtensions, job.AllowedFileExtensions);
  EXPECT_EQ(back.PostProcessing, 2);
  EXPECT_EQ(back.DestinationFolder, job.DestinationFolder);
}

TEST_F(FolderJobSettingsTest, MissingKeysReadAsDefaultsAndMissingPartsFail) {
  // Only the two parts: every key of the job itself takes its default.
  CabinetOwner cab(ASCabNew());
  ASCabPutCab(cab.get(), "SecuritySettings", ASCabNew());
  ASCabPutCab(cab.get(), "FilenameSettings", ASCabNew());
  CFolderJobSettings read;
  // The fields start with values opposite to or different from their defaults. A key that the
  // reader skipped when missing would therefore keep its old value and fail below.
  read.PDFOnly = read.AddBookmarks = read.CreatePortfolio = true;
  read.TransferBookmarks = read.ProcessSubfolders = true;
  read.CreateReportFile = read.CreateCoverPage = false;
  read.MinMaxLength = 1;
  read.PostProcessing = 5;
  read.DestinationFolder = u"old";
  read.InputFolders = {u"old"};
  read.AllowedFileExtensions = {{u"old", u"old"}};
  ASSERT_TRUE(read.LoadFromCab(cab.get()));
  // Joined with "or", the check fails as soon as one flag is still true. The line for the flags
  // that default to true uses "and" for the same reason.
  EXPECT_FALSE(read.PDFOnly || read.AddBookmarks || read.CreatePortfolio);
  EXPECT_FALSE(read.TransferBookmarks || read.ProcessSubfolders);
  EXPECT_TRUE(read.CreateReportFile && read.CreateCoverPage);
  EXPECT_EQ(read.MinMaxLength, 4);
  EXPECT_EQ(read.PostProcessing, 0);
  EXPECT_TRUE(read.DestinationFolder.empty());
  EXPECT_TRUE(read.InputFolders.empty());
  EXPECT_TRUE(read.AllowedFileExtensions.empty());

  // Without either part the read fails before the job's keys.
  for (const char* present : {"SecuritySettings", "FilenameSettings"}) {
    CabinetOwner partial(ASCabNew());
    ASCabPutCab(partial.get(), present, ASCabNew());
    // The cabinet holds a true PDFOnly, yet the job must still have false after the failed read.
    // This pins the order: both parts are required before the job's own keys are touched.
    ASCabPutBool(partial.get(), "PDFOnly", true);
    CFolderJobSettings job;
    EXPECT_FALSE(job.LoadFromCab(partial.get())) << present;
    EXPECT_FALSE(job.PDFOnly) << present;
  }
  CFolderJobSettings job;
  // A null cabinet is reported as a failure by both directions.
  EXPECT_FALSE(job.SaveToCab(nullptr));
  EXPECT_FALSE(job.LoadFromCab(nullptr));
}

}  // namespace folder_job_settings_test
