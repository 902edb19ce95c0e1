// Security settings: permission bits and security requests, the file-name map, and the
// cabinet form, whose passwords are stored protected under the user's own key.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <docmodel/FixedGeometry.h>
#include <jobs/ProtectedText.h>
#include <jobs/SecuritySettings.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace security_settings_test {

// Each test has a config folder of its own, so the user's key is made in it.
class SecuritySettingsTest : public qs::test::PlugInTestWithOwnConfig {
 protected:
  // Points into the test's own config folder, so a test may inspect the key or delete it without
  // touching the real user's key.
  std::string KeyFile() const { return config_ / "qsplatform/protect.key"; }
};

// Each row changes one new record and checks two results that can differ: the flags hold only the
// permission bits, while a request for security can also come from a password. The last three rows
// keep every bit set and still count as requests.
TEST_F(SecuritySettingsTest, PermissionBitsAndSecurityRequests) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; each gets the record
    // by reference and changes it in place.
    void (*change)(CSecuritySettings&);
    std::uint32_t flags;
    bool requested;
  };
  const Case cases[] = {
      {"new record", [](CSecuritySettings&) {}, 0xFFFFFFFF, false},
      {"no printing", [](CSecuritySettings& s) { s.CanPrint = false; }, 0xFFFFFFFB, true},
      {"no templates", [](CSecuritySettings& s) { s.CanCreateTemplates = false; }, 0xFFFDFFFF,
       true},
      {"every switch off",
       [](CSecuritySettings& s) {
         // Both lines together clear 0x00020DBC, nine bits for nine switches: 0xFFFFFFFF less that
         // mask is 0xFFFDF243. Printing alone clears 0x4 and templates alone clear 0x20000, and
         // both bits are part of this mask.
         s.CanCopy = s.CanEdit = s.CanEditNotes = s.CanPrint = s.CanFillForms = false;
         s.CanAssemble = s.CanCreateTemplates = s.HiResPrinting = s.CanExtractPages = false;
       },
       0xFFFDF243, true},
      {"all allowed over switches",
       [](CSecuritySettings& s) {
         s.CanPrint = s.CanCopy = false;
         // AllowAll outranks the single switches: with printing and copying off the flags are
         // still 0xFFFFFFFF, and no security is requested.
         s.AllowAll = true;
       },
       0xFFFFFFFF, false},
      {"protection without passwords", [](CSecuritySettings& s) { s.PasswordProtect = true; },
       0xFFFFFFFF, false},
      {"password without protection", [](CSecuritySettings& s) { s.Password = "x"; }, 0xFFFFFFFF,
       false},
      {"protected open password",
       [](CSecuritySettings& s) {
         s.PasswordProtect = true;
         s.Password = "x";
       },
       0xFFFFFFFF, true},
      {"protected permissions password",
       [](CSecuritySettings& s) {
         s.PasswordProtect = true;
         s.PermPassword = "x";
       },
       0xFFFFFFFF, true},
      {"password from a data source",
       [](CSecuritySettings& s) {
         // No password text is set here. The data source switch alone makes the request, but only
         // together with PasswordProtect.
         s.PasswordProtect = true;
         s.UseDataSourceForPermissionsPassword = true;
       },
       0xFFFFFFFF, true},
  };
  for (const Case& c : cases) {
    // A new record for every row, so no switch or password carries over from the row before.
    CSecuritySettings s;
    c.change(s);
    EXPECT_EQ(s.GetPermissionFlags(), c.flags) << c.name;
    EXPECT_EQ(s.IsSecurityRequested(), c.requested) << c.name;
  }
  CSecuritySettings s;
  // Sets up both grounds for a request, cleared permissions and a protected password, so
  // SetNoSecurity has to undo the two of them to pass.
  s.CanPrint = s.CanCopy = false;
  s.PasswordProtect = true;
  s.Password = "open";
  s.SetNoSecurity();
  EXPECT_FALSE(s.IsSecurityRequested());
  EXPECT_TRUE(s.Password.empty());
}

TEST_F(SecuritySettingsTest, FileMappingIsKeyedByLowerCaseNames) {
  CSecuritySettings s;
  s.SetFileMapping("Report.PDF", "r-pass");
  s.SetFileMapping("Ärger.pdf", "umlaut");
  CString value;
  EXPECT_TRUE(s.LookupFileMapping("report.pdf", value));
  EXPECT_EQ(value, "r-pass");
  EXPECT_TRUE(s.LookupFileMapping("REPORT.pdf", value));
  // Folding case has to cover letters beyond ASCII: the entry was set with a capital Ä and is
  // looked up with a small one.
  EXPECT_TRUE(s.LookupFileMapping("ärger.PDF", value));
  EXPECT_EQ(value, "umlaut");
  EXPECT_FALSE(s.LookupFileMapping("other.pdf", value));

  // An entry put into the map directly keeps its case and is still found.
  s.FileMapping["Direct.PDF"] = "d";
  // Lower-casing only the requested name would miss this entry, because its stored key is still
  // "Direct.PDF"; the lookup has to ignore the case of the stored keys too.
  EXPECT_TRUE(s.LookupFileMapping("direct.pdf", value));
  EXPECT_EQ(value, "d");

  // An older file's mixed-case keys and plain passwords are found and read as they stand.
  CMapStringToString stored{{"Mixed.pdf", "m-pass"}};
  CabinetOwner cab(ASCabNew());
  // Written straight into the cabinet, because SaveToCab would store the names in lower case and
  // the passwords protected, which is not the older form wanted here.
  ASSERT_TRUE(CabPutStringMap("FileMapping", cab.get(), stored));
  CSecuritySettings read;
  ASSERT_TRUE(read.LoadFromCab(cab.get()));
  EXPECT_TRUE(read.LookupFileMapping("Mixed.pdf", value));
  EXPECT_EQ(value, "m-pass");
  EXPECT_TRUE(read.LookupFileMapping("MIXED.PDF", value));

  // A per-file password this user's key does not open gives no entry, not a wrong password.
  CString sealed;
  ASSERT_TRUE(ProtectText("p", "Password", sealed));  // bound to another key
  stored = {{"Other.pdf", sealed}};
  ASSERT_TRUE(CabPutStringMap("FileMapping", cab.get(), stored));
  // The load as a whole still succeeds; a password that cannot be opened costs only its own entry.
  ASSERT_TRUE(read.LoadFromCab(cab.get()));
  EXPECT_FALSE(read.LookupFileMapping("other.pdf", value));
}

TEST_F(SecuritySettingsTest, TheCabinetFileHoldsNoPasswordInClear) {
  CSecuritySettings s;
  s.EncryptionMethod = 3;
  s.PasswordProtect = true;
  s.Password = "  Open-Sesame-731";
  s.PermPassword = "Perm-Secret-982";
  s.UseDataSourceForOpenPassword = true;
  s.PasswordField = "pwfield";
  s.PermPasswordField = "permfield";
  s.CanCopy = false;
  s.CanPrint = false;
  s.HiResPrinting = false;
  s.CanExtractPages = false;
  s.SetFileMapping("A.pdf", "Mapped-Secret-555");
  // Goes around SetFileMapping, so the key is still in mixed case when saving starts. The search
  // for "mixed.pdf" in the file's bytes shows that the writer lower-cases it.
  s.FileMapping["Mixed.PDF"] = "Mixed-Secret-446";
  s.UseFileMapping = true;
  s.SearchRegex = "PW: (\\w+)";
  s.SearchForPassword = true;
  s.FirstPageToSearch = 2;
  s.LastPageToSearch = 5;
  s.ExtractionArea = {PointsToFixed(10), PointsToFixed(20), PointsToFixed(30), PointsToFixed(40)};
  s.ExtractPasswordFromPage = true;

  CabinetOwner cab(ASCabNew());
  ASCabPutInt(cab.get(), "Foreign", 1);
  ASSERT_TRUE(s.SaveToCab(cab.get()));
  EXPECT_FALSE(ASCabKnown(cab.get(), "Foreign"));  // the writer empties the cabinet first
  qs::test::TempFolder folder;
  const std::string file = folder / "security.cab";
  ASSERT_TRUE(CabSaveToFileA(file.c_str(), cab.get()));
  const std::string bytes = folder.Read("security.cab");
  EXPECT_EQ(bytes.find("Open-Sesame"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("Perm-Secret"), std::string::npos) << bytes;
  // The per-file passwords are protected like the others; the names stay readable.
  EXPECT_EQ(bytes.find("Mapped-Secret"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("Mixed-Secret"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("mixed.pdf"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("pwfield"), std::string::npos);

  // The key file is the user's alone.
  struct stat info {};
  // The key file exists by now because saving the passwords above needed a key. This check must
  // stay after SaveToCab.
  ASSERT_EQ(stat(KeyFile().c_str(), &info), 0);
  // The mask drops the file type bits, so only the access rights are compared: read and write for
  // the owner, nothing for anyone else.
  EXPECT_EQ(info.st_mode & 0777, 0600);
  EXPECT_EQ(info.st_size, 32);

  CabinetOwner loaded(CabLoadFromFileA(file.c_str()));
  ASSERT_TRUE(loaded);
  CSecuritySettings back;
  ASSERT_TRUE(back.LoadFromCab(loaded.get()));
  EXPECT_EQ(back.Password, "Open-Sesame-731");  // leading blanks go
  EXPECT_EQ(back.PermPassword, "Perm-Secret-982");
  EXPECT_EQ(back.EncryptionMethod, 3);
  EXPECT_TRUE(back.PasswordProtect);
  EXPECT_TRUE(back.UseDataSourceForOpenPassword);
  EXPECT_EQ(back.PasswordField, "pwfield");
  EXPECT_EQ(back.PermPasswordField, "permfield");
  EXPECT_EQ(back.GetPermissionFlags(), s.GetPermissionFlags());
  EXPECT_FALSE(back.CanExtractPages);
  CString value;
  EXPECT_TRUE(back.LookupFileMapping("a.pdf", value));
  EXPECT_EQ(value, "Mapped-Secret-555");
  EXPECT_TRUE(back.LookupFileMapping("Mixed.pdf", value));
  EXPECT_EQ(value, "Mixed-Secret-446");
  EXPECT_TRUE(back.UseFileMapping);
  EXPECT_EQ(back.SearchRegex, "PW: (\\w+)");
  EXPECT_TRUE(back.SearchForPassword);
  EXPECT_EQ(back.FirstPageToSearch, 2);
  EXPECT_EQ(back.LastPageToSearch, 5);
  // The third of the four values is the right edge, so this also catches edges stored or read in
  // the wrong order.
  EXPECT_EQ(back.ExtractionArea.right, PointsToFixed(30));
  EXPECT_TRUE(back.ExtractPasswordFromPage);

  CSecuritySettings copy;
  copy.CopyFrom(s);
  // The source still holds "  Open-Sesame-731" with its two blanks. CopyFrom drops them just as a
  // save and load does, so a copy is not identical to its source in every character.
  EXPECT_EQ(copy.Password, "Open-Sesame-731");
  EXPECT_EQ(copy.GetPermissionFlags(), s.GetPermissionFlags());
}

TEST_F(SecuritySettingsTest, OlderPlainPasswordsReadAndForeignProtectedOnesDoNot) {
  CabinetOwner cab(ASCabNew());
  CabPutString("Password", cab.get(), "  legacy-open");
  CabPutString("PermPassword", cab.get(), "legacy-perm");
  CSecuritySettings read;
  ASSERT_TRUE(read.LoadFromCab(cab.get()));
  EXPECT_EQ(read.Password, "legacy-open");
  EXPECT_EQ(read.PermPassword, "legacy-perm");

  // Defaults of a cabinet without keys.
  CabinetOwner empty(ASCabNew());
  CSecuritySettings defaults;
  // Both values differ from what the load should give, so the checks below prove that a missing
  // key resets a member rather than leaving it alone.
  defaults.CanExtractPages = true;
  defaults.LastPageToSearch = 9;
  ASSERT_TRUE(defaults.LoadFromCab(empty.get()));
  // Missing keys do not all read alike: page extraction comes back off, while copying, printing
  // and high-resolution printing come back on.
  EXPECT_FALSE(defaults.CanExtractPages);
  EXPECT_TRUE(defaults.CanCopy && defaults.CanPrint && defaults.HiResPrinting);
  EXPECT_EQ(defaults.LastPageToSearch, -1);
  EXPECT_EQ(defaults.EncryptionMethod, 0);

  // A protected value moved to the other key, altered, or under another user's key gives no
  // password.
  CString sealed;
  ASSERT_TRUE(ProtectText("moved", "Password", sealed));
  CString out;
  EXPECT_FALSE(UnprotectText(sealed, "PermPassword", out));
  EXPECT_TRUE(out.empty());
  CString altered = sealed;
  // Picks 'B' when the character is already 'A', so the text is certain to change; writing a fixed
  // letter could leave it as it was.
  altered[altered.size() - 3] = altered[altered.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(UnprotectText(altered, "Password", out));
  EXPECT_TRUE(UnprotectText(sealed, "Password", out));
  EXPECT_EQ(out, "moved");
  // Stands for another user's key: the sealed text is unchanged, but the key that made it is gone.
  // The successful UnprotectText above must therefore come first.
  ASSERT_EQ(unlink(KeyFile().c_str()), 0);
  EXPECT_FALSE(UnprotectText(sealed, "Password", out));
  CabPutString("Password", cab.get(), sealed.c_str());
  // An unreadable password does not fail the load. It replaces the "legacy-open" still held from
  // the first read with an empty text, so success here does not mean that a password was read.
  ASSERT_TRUE(read.LoadFromCab(cab.get()));
  EXPECT_TRUE(read.Password.empty());

  EXPECT_FALSE(read.SaveToCab(nullptr));
  EXPECT_FALSE(read.LoadFromCab(nullptr));
}

}  // namespace security_settings_test
