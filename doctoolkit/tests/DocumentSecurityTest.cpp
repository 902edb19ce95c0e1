// Password security from job settings: each encryption level written with the revision and
// permissions qpdf reports, the passwords taken as the settings say (trimmed, from the
// file-name map, only under password protection), and failures that change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/DocumentSecurity.h>
#include <host/HostCalls.h>
#include <host/HostTestHooks.h>
#include <testsupport/TestFiles.h>

#include "DocTestSupport.h"
#include "PageTestSupport.h"

namespace document_security_test {

using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::TempFolder;

class DocumentSecurityTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    qs::host::SetHostVersion(11, 0);
  }
  void TearDown() override { qs::host::ResetAppSettings(); }
};

std::string ShowEncryption(const std::string& path, const std::string& password) {
  int status = 0;
  return RunCommand("qpdf --show-encryption --password=" + Quote(password) + " " + Quote(path),
                    status);
}

// 0: a password is needed; 2: not encrypted; 3: opens without one.
int RequiresPassword(const std::string& path) {
  int status = 0;
  RunCommand("qpdf --requires-password " + Quote(path), status);
  return status;
}

std::string TextWithPassword(const std::string& path, const std::string& password) {
  int status = 0;
  return RunCommand("pdftotext -q -upw " + Quote(password) + " " + Quote(path) + " -", status,
                    false);
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Applies the settings to numbered.pdf and saves it as `name`; the path, or empty when the
// operation answered false.
std::string Secure(const CSecuritySettings& settings, const TempFolder& folder,
                   const std::string& name, bool& applied) {
  CAcrobatDoc doc(false);
  EXPECT_TRUE(doc.Open(CString(qs::test::NumberedPdf())));
  applied = ApplyPasswordSecurity(doc, settings);
  const std::string path = folder / name;
  EXPECT_TRUE(doc.SaveAs(CString(path)));
  return path;
}

TEST_F(DocumentSecurityTest, EachLevelWritesItsRevisionAndPermissions) {
  const struct {
    int level;
    ASInt16 hostMajor;
    const char* revision;
    const char* method;  // stream encryption method; null for RC4
  } cases[] = {
      {1, 11, "R = 3", nullptr}, {2, 11, "R = 4", "AESv2"},
      {3, 11, "R = 6", "AESv3"},  // not the withdrawn revision 5
      {0, 11, "R = 4", "AESv2"},  // the host's own choice
      {3, 8, "R = 4", "AESv2"},   // an older host: no levels
  };
  TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " on " + std::to_string(c.hostMajor));
    qs::host::SetHostVersion(c.hostMajor, 0);
    CSecuritySettings settings;
    settings.EncryptionMethod = c.level;
    settings.PasswordProtect = true;
    settings.Password = "open-pw";
    settings.PermPassword = "perm-pw";
    settings.CanPrint = false;
    settings.CanCopy = false;
    bool applied = false;
    const std::string path = Secure(settings, folder, "level.pdf", applied);
    ASSERT_TRUE(applied);
    const std::string report = ShowEncryption(path, "perm-pw");
    EXPECT_TRUE(Has(report, c.revision)) << report;
    if (c.method != nullptr) {
      EXPECT_TRUE(Has(report, c.method)) << report;
    }
    EXPECT_TRUE(Has(report, "Supplied password is owner password")) << report;
    for (const char* line :
         {"print low resolution: not allowed", "extract for any purpose: not allowed",
          "modify other: allowed", "modify document assembly: allowed"})
      EXPECT_TRUE(Has(ShowEncryption(path, "open-pw"), line)) << line;
    EXPECT_EQ(RequiresPassword(path), 0);
    EXPECT_TRUE(qs::test::PassesQpdfCheck(path, "open-pw"));
    EXPECT_TRUE(Has(TextWithPassword(path, "open-pw"), "Page 1"));
    EXPECT_FALSE(Has(TextWithPassword(path, "perm"), "Page 1"));
  }
}

TEST_F(DocumentSecurityTest, PasswordsAreTakenAsTheSettingsSay) {
  TempFolder folder;
  bool applied = false;

  // Blanks at both ends go; a permissions password alone opens without a password.
  CSecuritySettings trimmed;
  trimmed.EncryptionMethod = 3;
  trimmed.PasswordProtect = true;
  trimmed.Password = "   ";
  trimmed.PermPassword = "  perm-only  ";
  trimmed.CanEdit = false;
  std::string path = Secure(trimmed, folder, "perm-only.pdf", applied);
  ASSERT_TRUE(applied);
  EXPECT_EQ(RequiresPassword(path), 3);
  EXPECT_TRUE(Has(ShowEncryption(path, "perm-only"), "Supplied password is owner password"));
  EXPECT_TRUE(Has(ShowEncryption(path, ""), "modify other: not allowed"));

  // The file-name map gives this file's open password, whatever the case of its name.
  CSecuritySettings mapped;
  mapped.EncryptionMethod = 2;
  mapped.PasswordProtect = true;
  mapped.Password = "typed";
  mapped.UseFileMapping = true;
  mapped.SetFileMapping("NUMBERED.pdf", " from-map ");
  path = Secure(mapped, folder, "mapped.pdf", applied);
  ASSERT_TRUE(applied);
  EXPECT_TRUE(Has(TextWithPassword(path, "from-map"), "Page 1"));
  EXPECT_FALSE(Has(TextWithPassword(path, "typed"), "Page 1"));

  // A password longer than 255 bytes is cut, not refused; AES-256 readers use its first 127.
  CSecuritySettings longer;
  longer.EncryptionMethod = 3;
  longer.PasswordProtect = true;
  longer.Password = std::string(300, 'x');
  path = Secure(longer, folder, "long.pdf", applied);
  ASSERT_TRUE(applied);
  EXPECT_TRUE(qs::test::PassesQpdfCheck(path, std::string(255, 'x')));
  EXPECT_TRUE(qs::test::PassesQpdfCheck(path, std::string(127, 'x')));
}

TEST_F(DocumentSecurityTest, SettingsWithoutUsablePasswordsChangeNothing) {
  TempFolder folder;
  const struct {
    const char* name;
    void (*change)(CSecuritySettings&);
    bool result;
  } cases[] = {
      {"no security asked", [](CSecuritySettings&) {}, true},
      {"protection off with both passwords",
       [](CSecuritySettings& s) {
         s.Password = "a";
         s.PermPassword = "b";
         s.CanPrint = false;
       },
       false},
      {"only blanks",
       [](CSecuritySettings& s) {
         s.PasswordProtect = true;
         s.Password = "  ";
         s.CanPrint = false;
       },
       false},
      {"passwords from a data source only",
       [](CSecuritySettings& s) {
         s.PasswordProtect = true;
         s.UseDataSourceForOpenPassword = true;
       },
       false},
  };
  for (const auto& c : cases) {
    CSecuritySettings settings;
    c.change(settings);
    bool applied = !c.result;
    const std::string path = Secure(settings, folder, "unchanged.pdf", applied);
    EXPECT_EQ(applied, c.result) << c.name;
    EXPECT_EQ(RequiresPassword(path), 2) << c.name;
  }

  // A host error (a document handle no longer open) answers false.
  PDDoc closed = qs::test::OpenHostDoc(qs::test::NumberedPdf());
  PDDocClose(closed);
  CAcrobatDoc stale(closed, true);
  CSecuritySettings settings;
  settings.PasswordProtect = true;
  settings.Password = "pw";
  EXPECT_FALSE(ApplyPasswordSecurity(stale, settings));
  stale.HostDoc = nullptr;
  CAcrobatDoc none(false);
  EXPECT_FALSE(ApplyPasswordSecurity(none, settings));
}

}  // namespace document_security_test
