// Password security on save: the standard handler's record, checked by the host, written by
// each revision and read back by qpdf and poppler with the passwords and permissions given.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PdfTestSupport.h"

namespace p_d_security_test {

using namespace qs::test::pdf;

// pages.pdf's text.
constexpr char kText[] = "SECRET-TEXT-42";

// P bits: print, modify, extract, annotate, fill forms, accessibility, assemble, print high.
constexpr ASInt32 kPrint = 1 << 2, kModify = 1 << 3, kExtract = 1 << 4, kAnnotate = 1 << 5,
                  kFill = 1 << 8, kAccess = 1 << 9, kAssemble = 1 << 10, kPrintHigh = 1 << 11;

// The record is allocated by the host, so it goes back through ASfree and not through delete.
// unique_ptr skips the deleter for a null pointer, so a call that gave no record needs no special
// care.
struct FreeRecord {
  void operator()(StdSecurityDataRec* data) const { impl::ASfree(data); }
};
using Record = std::unique_ptr<StdSecurityDataRec, FreeRecord>;

// The handler has to be chosen first, because the record is made for the handler in force; with
// the null handler there is none. Calling this therefore also changes the document. The caller
// owns the record and keeps it after handing it to PDDocSetNewSecurityData.
Record NewRecord(PDDoc doc) {
  impl::PDDocSetNewCryptHandler(doc, Atom("Standard"));
  return Record(static_cast<StdSecurityDataRec*>(impl::PDDocNewSecurityData(doc)));
}

// Taking the array by reference keeps its size, so sizeof gives 256 and not the size of a pointer.
// At most 255 bytes are copied, which leaves the last zero from memset as the terminator; longer
// text is cut.
void SetPassword(char (&field)[256], const char* text) {
  std::memset(field, 0, sizeof field);
  std::strncpy(field, text, sizeof field - 1);
}

// The report depends on the password: qpdf says whether it matched as the owner's or the user's.
// The exit status is dropped, and callers look at the text alone.
std::string ShowEncryption(const std::string& path, const std::string& password) {
  int status = 0;
  return RunCommand("qpdf --show-encryption --password=" + Quote(password) + " " + Quote(path),
                    status);
}

// qpdf --requires-password: 0 a password is needed, 2 not encrypted, 3 opens without one.
int RequiresPassword(const std::string& path) {
  // The answer is the exit status itself, so the output is ignored.
  int status = 0;
  RunCommand("qpdf --requires-password " + Quote(path), status);
  return status;
}

// The password is offered as the user password, and the final dash sends the text to standard
// output. Callers search the result, so a file that does not open simply lacks the text.
std::string TextWithPassword(const std::string& path, const std::string& password) {
  int status = 0;
  return RunCommand("pdftotext -q -upw " + Quote(password) + " " + Quote(path) + " -", status,
                    false);
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(PDSecurity, EachRevisionIsWrittenWithItsPasswordsAndPermissions) {
  // Permissions start from -1, all bits set, and a row clears what it forbids: -1 & ~kPrintHigh is
  // -2049, where only bit 11 is off. Key lengths are in bytes, so 16 is 128 bits and 32 is 256.
  const struct {
    int revision;
    int keyLength;
    int writtenRevision;
    const char* userPassword;
    ASInt32 perms;
    std::vector<std::string> expected;  // lines of qpdf's report, owner password given
  } cases[] = {
      {3,
       16,
       3,
       "open-3",
       -1 & ~kPrintHigh,
       {"R = 3", "print low resolution: allowed", "print high resolution: not allowed",
        "modify other: allowed"}},
      {4,
       16,
       4,
       "open-4",
       -1 & ~(kExtract | kModify),
       {"R = 4", "stream encryption method: AESv2", "extract for any purpose: not allowed",
        "modify other: not allowed", "print high resolution: allowed"}},
      // Revision 5 is written as revision 6, the AES-256 form current readers open.
      {5,
       32,
       6,
       "open-5",
       -1 & ~(kPrint | kPrintHigh),
       {"R = 6", "stream encryption method: AESv3", "print low resolution: not allowed",
        "print high resolution: not allowed"}},
      {6,
       32,
       6,
       "",
       -1 & ~(kAssemble | kAnnotate | kFill),
       {"R = 6", "modify document assembly: not allowed", "modify annotations: not allowed",
        "modify forms: not allowed", "extract for accessibility: allowed"}},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.revision);
    Doc doc(Fixture("pages.pdf"));
    Record data = NewRecord(doc);
    ASSERT_TRUE(data);
    // Both flags follow the password: the last row has an empty one, so it sets neither and its
    // file must open without a password.
    data->hasUserPW = data->newUserPW = *c.userPassword != '\0';
    SetPassword(data->userPW, c.userPassword);
    // An owner password is set in every row, so the report below can be asked for in the same way
    // even where there is no user password.
    data->hasOwnerPW = data->newOwnerPW = true;
    SetPassword(data->ownerPW, "perm-secret");
    // The accessibility bit stays on whatever a row clears.
    data->perms = c.perms | kAccess;
    data->revision = c.revision;
    data->keyLength = c.keyLength;
    impl::PDDocSetNewSecurityData(doc, data.get());
    EXPECT_EQ(impl::PDDocGetNewCryptHandler(doc), Atom("Standard"));
    const std::string path = folder / ("r" + std::to_string(c.revision) + ".pdf");
    SaveDoc(doc, path);

    const std::string report = ShowEncryption(path, "perm-secret");
    EXPECT_TRUE(Has(report, "Supplied password is owner password")) << report;
    for (const std::string& line : c.expected) EXPECT_TRUE(Has(report, line)) << line << report;
    // Status 0 means that a password is needed; 3 means that the file is encrypted but opens
    // without one, as in the last row.
    EXPECT_EQ(RequiresPassword(path), *c.userPassword != '\0' ? 0 : 3);
    EXPECT_TRUE(PassesQpdfCheck(path, "perm-secret"));
    EXPECT_TRUE(Has(TextWithPassword(path, c.userPassword), kText));
    // Without a user password there is nothing for a wrong one to fail against, so that row is
    // left out.
    if (*c.userPassword != '\0') {
      EXPECT_FALSE(Has(TextWithPassword(path, "wrong"), kText));
    }
  }
}

TEST(PDSecurity, AnOpenPasswordAloneNeverGrantsEveryPermission) {
  TempFolder folder;
  Doc doc(Fixture("pages.pdf"));
  Record data = NewRecord(doc);
  // Only the user password is filled in; the owner fields stay as the new record has them.
  data->hasUserPW = data->newUserPW = true;
  SetPassword(data->userPW, "only-open");
  data->perms = -1 & ~kModify;
  data->revision = 6;
  data->keyLength = 32;
  impl::PDDocSetNewSecurityData(doc, data.get());
  const std::string path = folder / "open-only.pdf";
  SaveDoc(doc, path);
  EXPECT_EQ(RequiresPassword(path), 0);
  const std::string report = ShowEncryption(path, "only-open");
  EXPECT_TRUE(Has(report, "Supplied password is user password")) << report;
  EXPECT_TRUE(Has(report, "modify other: not allowed")) << report;
  // An empty owner password in the file would match the empty password and lift the restriction on
  // changes, so the empty password is tried as well.
  EXPECT_FALSE(Has(ShowEncryption(path, ""), "Supplied password is owner password"));
}

TEST(PDSecurity, SavesKeepTheSecurityAndTheNullHandlerRemovesIt) {
  TempFolder folder;
  Doc doc(Fixture("pages.pdf"));
  Record data = NewRecord(doc);
  data->hasUserPW = data->newUserPW = true;
  SetPassword(data->userPW, "again");
  // Revision and key length are left as the host filled them in, which is what the R = 4 check
  // below reads back.
  impl::PDDocSetNewSecurityData(doc, data.get());
  SaveDoc(doc, folder / "first.pdf");
  // Nothing is set again between the two saves, so the second file shows that the first save did
  // not use up the security.
  SaveDoc(doc, folder / "second.pdf");
  EXPECT_EQ(RequiresPassword(folder / "second.pdf"), 0);
  // The host's default record: AES with a 128-bit key.
  EXPECT_TRUE(Has(ShowEncryption(folder / "second.pdf", "again"), "R = 4"));

  // A document opened with its password already has the Standard handler, so a plain save would
  // keep it encrypted; choosing the null handler is what removes it.
  Doc encrypted(Fixture("encrypted-password.pdf"), "user-secret");
  EXPECT_EQ(impl::PDDocGetNewCryptHandler(encrypted), Atom("Standard"));
  impl::PDDocSetNewCryptHandler(encrypted, ASAtomNull);
  EXPECT_EQ(impl::PDDocNewSecurityData(encrypted), nullptr);
  SaveDoc(encrypted, folder / "plain.pdf");
  EXPECT_EQ(RequiresPassword(folder / "plain.pdf"), 2);
}

TEST(PDSecurity, RecordsAndPasswordsTheWriterCannotFollowAreRefused) {
  TempFolder folder;
  Doc doc(Fixture("pages.pdf"));
  EXPECT_EQ(ErrorOf([&] { impl::PDDocSetNewCryptHandler(doc, Atom("Adobe.PubSec")); }),
            kASErrBadParameter);
  impl::PDDocSetNewCryptHandler(doc, ASAtomNull);
  // The size, revision and key length are a combination accepted elsewhere, so the refusal does
  // not come from these fields. The record was not made by the host, and the document has the null
  // handler at this point.
  StdSecurityDataRec outside{};
  outside.size = sizeof outside;
  outside.revision = 4;
  outside.keyLength = 16;
  EXPECT_EQ(ErrorOf([&] { impl::PDDocSetNewSecurityData(doc, &outside); }), kASErrBadParameter);

  // Each case spoils one thing: the size, the revision, or the pairing of revision and key length.
  // Revision 6 goes with 32 bytes and revision 4 with 16, so each is given the other's length.
  const auto bad = [](StdSecurityDataRec& r, int which) {
    if (which == 0) r.size = 560;
    if (which == 1) r.revision = 7;
    if (which == 2) r.keyLength = 16, r.revision = 6;
    if (which == 3) r.keyLength = 32, r.revision = 4;
  };
  // A new record for each round keeps the faults apart, and NewRecord also puts back the Standard
  // handler that was taken away above.
  for (int which = 0; which < 4; ++which) {
    Record data = NewRecord(doc);
    bad(*data, which);
    EXPECT_EQ(ErrorOf([&] { impl::PDDocSetNewSecurityData(doc, data.get()); }), kASErrBadParameter)
        << which;
  }
  EXPECT_EQ(ErrorOf([&] { impl::PDDocSetNewSecurityData(doc, nullptr); }), kASErrBadParameter);

  // A handler without a record, and a password revision 4 cannot hold: the save fails and
  // writes nothing.
  Doc noRecord(Fixture("pages.pdf"));
  // Only the handler is chosen and no record is set, so the lack shows at the save and not before.
  impl::PDDocSetNewCryptHandler(noRecord, Atom("Standard"));
  // Any error will do here; the code is not pinned down.
  EXPECT_NE(ErrorOf([&] { SaveDoc(noRecord, folder / "none.pdf"); }), kASErrNone);
  EXPECT_FALSE(fs::exists(folder / "none.pdf"));

  // The record keeps its default revision 4. It is accepted when set, and the password is refused
  // only when the file is written.
  Record data = NewRecord(doc);
  data->hasUserPW = data->newUserPW = true;
  SetPassword(data->userPW, "\xE5\xAF\x86\xE7\xA0\x81");  // two CJK characters
  impl::PDDocSetNewSecurityData(doc, data.get());
  EXPECT_NE(ErrorOf([&] { SaveDoc(doc, folder / "cjk4.pdf"); }), kASErrNone);
  EXPECT_FALSE(fs::exists(folder / "cjk4.pdf"));
  // AES-256 takes the password as UTF-8.
  data->revision = 6;
  // The two fields have to change together, since revision 6 with a 16-byte key is refused. The
  // same record is then set again before the next save.
  data->keyLength = 32;
  impl::PDDocSetNewSecurityData(doc, data.get());
  SaveDoc(doc, folder / "cjk6.pdf");
  EXPECT_TRUE(PassesQpdfCheck(folder / "cjk6.pdf", "\xE5\xAF\x86\xE7\xA0\x81"));

  // An AES-256 password longer than the 127 bytes readers use opens the file, as do those
  // bytes alone (they end inside a three-byte character).
  std::string longer;
  // Sixty characters of three bytes make 180 bytes, which fit the 255 of the field uncut. The
  // first 127 bytes hold 42 whole characters and one byte of the next, since 42 * 3 = 126.
  for (int k = 0; k < 60; ++k) longer += "\xE2\x98\x83";
  SetPassword(data->userPW, longer.c_str());
  impl::PDDocSetNewSecurityData(doc, data.get());
  SaveDoc(doc, folder / "long6.pdf");
  EXPECT_TRUE(PassesQpdfCheck(folder / "long6.pdf", longer.substr(0, 127)));
  EXPECT_TRUE(PassesQpdfCheck(folder / "long6.pdf", longer));
}

}  // namespace p_d_security_test
