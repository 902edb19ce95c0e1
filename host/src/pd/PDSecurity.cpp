// Password security on save: the security handler a document is saved with and the standard
// handler's record of passwords, permissions and encryption, written by qpdf's encryption.
//
// Revisions 5 and 6 are both written as revision 6, the AES-256 form every current reader
// opens (revision 5 was an interim variant whose password check is weak); their passwords are
// cut to the 127 bytes readers use. Without a
// permissions password the file gets a random one, so that the open password alone never
// grants every permission and restrictions stay in force. Passwords of revisions 2 to 4 are
// PDFDocEncoding bytes: a password with a character outside that encoding is refused rather
// than written with a substitute the user could never type.
#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include "pd/PDImpl.h"
#include "pd/PDSecurity.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

using cos::BadParameter;

constexpr const char* kStandardHandler = "Standard";
constexpr size_t kMaxAes256PasswordBytes = 127;

// The bits of the permission set P.
constexpr ASUns32 kPermPrint = 1U << 2;
constexpr ASUns32 kPermModify = 1U << 3;
constexpr ASUns32 kPermExtract = 1U << 4;
constexpr ASUns32 kPermAnnotate = 1U << 5;
constexpr ASUns32 kPermFillForms = 1U << 8;
constexpr ASUns32 kPermAccessible = 1U << 9;
constexpr ASUns32 kPermAssemble = 1U << 10;
constexpr ASUns32 kPermPrintHigh = 1U << 11;

// The text of a password field: up to its zero byte, at most the field's size.
std::string FieldText(const char (&field)[256]) {
  return std::string(field, strnlen(field, sizeof field));
}

// 32 random hexadecimal digits.
std::string RandomPassword() {
  std::random_device device;
  std::string text;
  for (int k = 0; k < 32; ++k) text.push_back("0123456789abcdef"[device() & 15U]);
  return text;
}

std::string ForRevision(const std::string& utf8, int revision, const char* which) {
  if (revision >= 5) {
    // AES-256 passwords are at most 127 bytes of UTF-8: readers cut longer ones at that byte
    // (inside a character or not), so a password written whole would open nothing.
    return utf8.substr(0, std::min<size_t>(utf8.size(), kMaxAes256PasswordBytes));
  }
  std::string bytes;
  if (!QUtil::utf8_to_pdf_doc(utf8, bytes))
    BadParameter("PDDocSave", std::string("the ") + which +
                                  " password has characters this encryption cannot hold");
  return bytes;
}

void CheckRecord(const StdSecurityDataRec& data) {
  constexpr const char* call = "PDDocSetNewSecurityData";
  if (data.size != sizeof(StdSecurityDataRec)) BadParameter(call, "the record's size is wrong");
  int key = 0;
  switch (data.revision) {
    case 2:
      key = 5;
      break;
    case 3:
    case 4:
      key = 16;
      break;
    case 5:
    case 6:
      key = 32;
      break;
    default:
      BadParameter(call, "no security revision " + std::to_string(data.revision));
  }
  if (data.keyLength != key)
    BadParameter(call, "revision " + std::to_string(data.revision) + " takes a key of " +
                           std::to_string(key) + " bytes, not " + std::to_string(data.keyLength));
}

PDNewSecurity Current(const PDDocRec& doc) {
  return doc.newSecurity ? *doc.newSecurity : PDNewSecurity{};
}

}  // namespace

namespace pd {

void ConfigureWriterSecurity(QPDFWriter& writer, const PDNewSecurity& security) {
  if (!security.encrypt) {
    writer.setPreserveEncryption(false);
    return;
  }
  if (!security.dataSet)
    BadParameter("PDDocSave", "the standard security handler was given no security data");
  const StdSecurityDataRec& data = security.data;
  const int revision = data.revision;
  const std::string user =
      ForRevision(data.hasUserPW ? FieldText(data.userPW) : std::string(), revision, "open");
  std::string owner = ForRevision(data.hasOwnerPW ? FieldText(data.ownerPW) : std::string(),
                                  revision, "permissions");
  if (owner.empty()) owner = RandomPassword();

  const auto P = static_cast<ASUns32>(data.perms);
  const bool print = (P & kPermPrint) != 0;
  const bool modify = (P & kPermModify) != 0;
  const bool extract = (P & kPermExtract) != 0;
  const bool annotate = (P & kPermAnnotate) != 0;
  const bool fillForms = (P & kPermFillForms) != 0;
  const bool accessible = (P & kPermAccessible) != 0;
  const bool assemble = (P & kPermAssemble) != 0;
  const qpdf_r3_print_e printing = !print                      ? qpdf_r3p_none
                                   : (P & kPermPrintHigh) != 0 ? qpdf_r3p_full
                                                               : qpdf_r3p_low;
  switch (revision) {
    case 2:
      writer.setR2EncryptionParametersInsecure(user.c_str(), owner.c_str(), print, modify, extract,
                                               annotate);
      break;
    case 3:
      writer.setR3EncryptionParametersInsecure(user.c_str(), owner.c_str(), accessible, extract,
                                               assemble, annotate, fillForms, modify, printing);
      break;
    case 4:
      writer.setR4EncryptionParametersInsecure(user.c_str(), owner.c_str(), accessible, extract,
                                               assemble, annotate, fillForms, modify, printing,
                                               true, true);
      break;
    default:
      writer.setR6EncryptionParameters(user.c_str(), owner.c_str(), accessible, extract, assemble,
                                       annotate, fillForms, modify, printing, true);
      break;
  }
}

}  // namespace pd

namespace impl {

// The handler the document's saves use: "Standard", or ASAtomNull to save without
// encryption. Data set for an earlier handler is dropped.
void PDDocSetNewCryptHandler(PDDoc doc, ASAtom handler) {
  PDDocRec& d = pd::Doc(doc, "PDDocSetNewCryptHandler");
  auto security = std::make_shared<PDNewSecurity>();
  if (handler != ASAtomNull) {
    const char* name = ASAtomGetString(handler);
    if (name == nullptr || std::strcmp(name, kStandardHandler) != 0)
      BadParameter("PDDocSetNewCryptHandler",
                   std::string("no security handler \"") + (name ? name : "") + "\"");
    security->encrypt = true;
  }
  d.newSecurity = std::move(security);
}

// The handler the next save uses: the one set, else "Standard" for a file opened encrypted
// (saves keep its encryption), else ASAtomNull.
ASAtom PDDocGetNewCryptHandler(PDDoc doc) {
  PDDocRec& d = pd::Doc(doc, "PDDocGetNewCryptHandler");
  const bool encrypt = d.newSecurity ? d.newSecurity->encrypt : d.cos->qpdf->isEncrypted();
  return encrypt ? ASAtomFromString(kStandardHandler) : ASAtomNull;
}

// A new record for the standard handler (null when the document's new handler is not the
// standard one): no passwords, every permission, AES with a 128-bit key (revision 4), or
// the record set before.
void* PDDocNewSecurityData(PDDoc doc) {
  PDDocRec& d = pd::Doc(doc, "PDDocNewSecurityData");
  const PDNewSecurity security = Current(d);
  if (!security.encrypt) return nullptr;
  auto* data = static_cast<StdSecurityDataRec*>(ASmalloc(sizeof(StdSecurityDataRec)));
  if (data == nullptr) Raise(kASErrNoMemory, "PDDocNewSecurityData");
  if (security.dataSet) {
    *data = security.data;
    return data;
  }
  *data = StdSecurityDataRec{};
  data->size = sizeof(StdSecurityDataRec);
  data->perms = -1;
  data->keyLength = 16;
  data->revision = 4;
  data->levelValue = 4;
  data->levelDetail = 6;
  return data;
}

// Keeps a copy of the record (the caller still owns and frees its own); it is checked here,
// so a save never meets a record it cannot write.
void PDDocSetNewSecurityData(PDDoc doc, void* data) {
  PDDocRec& d = pd::Doc(doc, "PDDocSetNewSecurityData");
  if (data == nullptr) BadParameter("PDDocSetNewSecurityData", "no security data");
  PDNewSecurity security = Current(d);
  if (!security.encrypt)
    BadParameter("PDDocSetNewSecurityData", "the document's new handler is not \"Standard\"");
  const auto& record = *static_cast<const StdSecurityDataRec*>(data);
  CheckRecord(record);
  security.data = record;
  security.dataSet = true;
  d.newSecurity = std::make_shared<const PDNewSecurity>(security);
}

}  // namespace impl
}  // namespace qs::host
