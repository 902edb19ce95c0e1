/*
 * Puts password security on an open document. The passwords from the settings, the open one
 * possibly replaced through a file name mapping, are cleaned and written into a security record
 * that is handed to the host. The host encrypts when the document is next saved, so this has to
 * run before the save, as the split does for its parts.
 */
#include <doctoolkit/DocumentSecurity.h>

#include <cstring>
#include <memory>

#include <common/Filename.h>
#include <common/HostErrors.h>
#include <host/HostCalls.h>

namespace {

constexpr size_t kMaxPasswordBytes = 255;

// Blanks removed at both ends, then at most 255 bytes, cut where no UTF-8 sequence is split.
CString CleanPassword(const CString& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == CString::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  CString clean = text.substr(first, last - first + 1);
  if (clean.size() > kMaxPasswordBytes) {
    // Steps back while the first byte to be dropped continues a character. With a two-byte
    // character at offsets 254 and 255, n goes from 255 to 254 and the whole character is left
    // out.
    size_t n = kMaxPasswordBytes;
    while (n > 0 && (static_cast<unsigned char>(clean[n]) & 0xC0) == 0x80) --n;
    clean.resize(n);
  }
  return clean;
}

// The password must be at most 255 bytes, which CleanPassword ensures: the copy has no check of
// its own, and the last byte stays zero as the terminator.
void CopyPassword(char (&field)[256], const CString& password) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, password.data(), password.size());
}

struct SecurityDataFree {
  void operator()(StdSecurityDataRec* data) const {
    // The record held a password: wiped before it goes back to the allocator.
    std::memset(data, 0, sizeof *data);
    ASfree(data);
  }
};

}  // namespace

bool ApplyPasswordSecurity(CAcrobatDoc& doc, const CSecuritySettings& settings) {
  return ApplyPasswordSecurity(doc, settings, CString());
}

bool ApplyPasswordSecurity(CAcrobatDoc& doc, const CSecuritySettings& settings,
                           const CString& savePath) {
  if (!settings.IsSecurityRequested()) return true;
  if (doc.HostDoc == nullptr) return false;
  ASInt16 major = 0, minor = 0;
  AVAppGetVersion(&major, &minor);
  // Before version 9, or with method 0, the revision and level fields keep what the host put in
  // the new record.
  const bool levels = major >= 9 && settings.EncryptionMethod != 0;

  const auto permissions = static_cast<ASInt32>(settings.GetPermissionFlags());
  CString open = settings.Password;
  if (settings.UseFileMapping) {
    CString fileName = GetFileNameA(savePath), mapped;
    try {
      // Without the path it will be saved under, the document's own file gives the name; a
      // new document has none to look up.
      if (fileName.empty() && PDDocGetFile(doc.HostDoc) != nullptr) doc.GetFileName(fileName, true);
    } catch (const HostError& e) {
      RethrowIfFatal(e);
      return false;
    }
    // A mapped password replaces the open password only; without a match the one from the settings
    // stays.
    if (!fileName.empty() && settings.LookupFileMapping(fileName, mapped)) open = mapped;
  }
  open = CleanPassword(open);
  const CString perm = CleanPassword(settings.PermPassword);
  const bool useOpen = !open.empty() && settings.PasswordProtect;
  const bool usePerm = !perm.empty() && settings.PasswordProtect;
  // Security was requested but no password is usable: false lets the caller stop instead of saving
  // an unprotected file.
  if (!useOpen && !usePerm) return false;

  try {
    // The handler comes first, because the host creates the new record for the handler set here.
    PDDocSetNewCryptHandler(doc.HostDoc, ASAtomFromString("Standard"));
    std::unique_ptr<StdSecurityDataRec, SecurityDataFree> data(
        static_cast<StdSecurityDataRec*>(PDDocNewSecurityData(doc.HostDoc)));
    if (!data) return false;
    data->size = sizeof(StdSecurityDataRec);
    data->newUserPW = data->hasUserPW = useOpen;
    CopyPassword(data->userPW, useOpen ? open : CString());
    data->newOwnerPW = data->hasOwnerPW = usePerm;
    CopyPassword(data->ownerPW, usePerm ? perm : CString());
    data->perms = permissions;
    data->reserved1 = data->reserved2 = 0;
    // The length is in bytes: 16 is a 128-bit key, and method 3 raises it to 32.
    data->keyLength = 16;
    if (levels) {
      switch (settings.EncryptionMethod) {
        case 1:
          data->revision = 3;
          data->levelValue = 3;
          data->levelDetail = 2;
          break;
        case 2:
          data->revision = 4;
          data->levelValue = 4;
          data->levelDetail = 6;
          break;
        case 3:
          // AES-256 in the revision every current reader opens (not the withdrawn
          // revision 5 of the same key length).
          data->keyLength = 32;
          data->revision = 6;
          data->levelValue = 5;
          data->levelDetail = 7;
          break;
        default:
          break;
      }
    }
    PDDocSetNewSecurityData(doc.HostDoc, data.get());
    PDDocSetFlags(doc.HostDoc, PDDocRequiresFullSave);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}
