/*
 * Keeps the password and permission choices for securing a document, turns them into a permission
 * mask and moves them to and from a host cabinet. The record holds passwords in plain form; they
 * pass through ProtectText when saved and UnprotectText when loaded, each bound to the name of its
 * cabinet key. Passwords for single files take the same route as a map, with one shared helper
 * lower-casing the file names. Saving protects everything before it writes, and loading fills a
 * second record before it replaces the live one.
 */
#include <jobs/SecuritySettings.h>

#include <utility>

#include <common/HostCabinet.h>
#include <common/HostErrors.h>
#include <common/StringUtils.h>
#include <jobs/ProtectedText.h>
#include <platform/Unicode.h>

namespace {

constexpr std::uint32_t kAllPermissions = 0xFFFFFFFFU;
// The cleared bits, 0x20DBC, are exactly the nine that GetPermissionFlags can set. With all nine
// set the mask is 0xFFFFFFFF, equal to kAllPermissions, and IsSecurityRequested relies on that
// equality. A new permission needs its bit cleared here as well.
constexpr std::uint32_t kNoPermissions = 0xFFFDF243U;

// The detour through UTF-16 is there because a letter outside ASCII takes several bytes in UTF-8.
// Storing and looking up must both use this function, or their keys stop matching.
CString LowerFileName(const CString& name) {
  CStringW wide = qs::platform::Utf8ToUtf16(name);
  MakeLowerInvariant(wide);
  return qs::platform::Utf16ToUtf8(wide);
}

void TrimLeadingWhiteSpace(CString& text) {
  // Text made only of white space gives npos and is erased whole; trailing blanks stay, so " ab "
  // becomes "ab ".
  const size_t first = text.find_first_not_of(" \t\r\n\v\f");
  text.erase(0, first == CString::npos ? text.size() : first);
}

// A password entry: its protected form, or a plain value of an older file.
void ReadPassword(ASConstCab cab, const char* key, CString& password) {
  CString stored;
  CabGetString(stored, key, cab, "");
  // A value that cannot be opened becomes an empty password and is not reported, so LoadFromCab
  // can still succeed.
  if (!UnprotectText(stored, key, password)) password.clear();
  TrimLeadingWhiteSpace(password);
}

// The settings key the per-file passwords are stored under, bound to each protected value.
constexpr const char* kFileMappingKey = "FileMapping";

// The per-file passwords as stored: keys lower-cased, each password protected. False when
// the user's key cannot be had.
bool ProtectFileMapping(const CMapStringToString& mapping, CMapStringToString& stored) {
  stored.clear();
  for (const auto& [name, password] : mapping) {
    CString protectedPassword;
    // Returning here leaves the output map partly filled; the caller must not store it.
    if (!ProtectText(password, kFileMappingKey, protectedPassword)) return false;
    // Names that differ only in case, such as "A.pdf" and "a.pdf", fall on one key, and the one
    // visited last wins.
    stored[LowerFileName(name)] = protectedPassword;
  }
  return true;
}

// The per-file passwords of a cabinet: protected ones opened, plain ones of an older file
// taken as they stand, keys lower-cased as SetFileMapping makes them. A password this
// user's key does not open is left out: its file is looked up in vain rather than
// secured with a wrong password.
void ReadFileMapping(ASConstCab cab, CMapStringToString& mapping) {
  mapping.clear();
  CMapStringToString stored;
  CabGetStringMap(kFileMappingKey, cab, stored);
  for (const auto& [name, value] : stored) {
    CString password;
    if (UnprotectText(value, kFileMappingKey, password)) mapping[LowerFileName(name)] = password;
  }
}

}  // namespace

// These defaults request no security: the nine permissions add up to the full mask even though
// AllowAll is false, and PasswordProtect is off.
CSecuritySettings::CSecuritySettings()
    : EncryptionMethod(0),
      PasswordProtect(false),
      UseDataSourceForOpenPassword(false),
      UseDataSourceForPermissionsPassword(false),
      CanCopy(true),
      CanEdit(true),
      CanEditNotes(true),
      CanPrint(true),
      CanFillForms(true),
      CanAssemble(true),
      CanCreateTemplates(true),
      AllowAll(false),
      HiResPrinting(true),
      CanExtractPages(true),
      UseFileMapping(false),
      SearchForPassword(false),
      FirstPageToSearch(0),
      LastPageToSearch(-1),
      ExtractionArea{},
      ExtractPasswordFromPage(false) {}

void CSecuritySettings::SetNoSecurity() {
  AllowAll = true;
  PasswordProtect = false;
  Password.clear();
  PermPassword.clear();
  // AllowAll already outweighs these flags. Setting them too means that clearing AllowAll later
  // does not bring old restrictions back.
  CanCopy = CanEdit = CanEditNotes = CanPrint = CanFillForms = CanAssemble = true;
  CanCreateTemplates = HiResPrinting = CanExtractPages = true;
}

void CSecuritySettings::CopyFrom(const CSecuritySettings& other) {
  // The stored form would pass the passwords through the user's key; the copy is made
  // directly, with what a read back changes.
  if (this != &other) *this = other;
  TrimLeadingWhiteSpace(Password);
  TrimLeadingWhiteSpace(PermPassword);
}

// AllowAll wins over the single flags. Otherwise each granted right adds its bit to the base mask:
// with only CanPrint and CanCopy set, 0xFFFDF243 | 0x10 | 0x4 gives 0xFFFDF257.
std::uint32_t CSecuritySettings::GetPermissionFlags() const {
  if (AllowAll) return kAllPermissions;
  std::uint32_t flags = kNoPermissions;
  if (CanCopy) flags |= 0x10;
  if (CanEdit) flags |= 0x8;
  if (CanEditNotes) flags |= 0x20;
  if (CanPrint) flags |= 0x4;
  if (CanFillForms) flags |= 0x100;
  if (CanCreateTemplates) flags |= 0x20000;
  if (CanAssemble) flags |= 0x400;
  if (HiResPrinting) flags |= 0x800;
  if (CanExtractPages) flags |= 0x80;
  return flags;
}

bool CSecuritySettings::IsSecurityRequested() const {
  // A single withheld right is enough, whatever PasswordProtect says.
  if (GetPermissionFlags() != kAllPermissions) return true;
  // The switch alone requests nothing: it needs a password in the record or a data source that is
  // to supply one.
  return PasswordProtect && (!Password.empty() || !PermPassword.empty() ||
                             UseDataSourceForOpenPassword || UseDataSourceForPermissionsPassword);
}

// Setting a name again, in whatever case, replaces its earlier password.
void CSecuritySettings::SetFileMapping(const CString& fileName, const CString& value) {
  FileMapping[LowerFileName(fileName)] = value;
}

// Tries the lower-cased key first and then scans the whole map, comparing lower-cased names. When
// nothing matches, the caller's value is left untouched.
bool CSecuritySettings::LookupFileMapping(const CString& fileName, CString& value) const {
  const CString key = LowerFileName(fileName);
  const auto found = FileMapping.find(key);
  if (found != FileMapping.end()) {
    value = found->second;
    return true;
  }
  // An entry put into the map directly may keep the case it was given.
  for (const auto& [name, password] : FileMapping) {
    if (LowerFileName(name) == key) {
      value = password;
      return true;
    }
  }
  return false;
}

bool CSecuritySettings::SaveToCab(ASCab cab) const {
  if (cab == nullptr) return false;
  CString password, permPassword;
  CMapStringToString fileMapping;
  // All protection happens before the cabinet is emptied, so a missing user key returns false with
  // the old contents intact. The names given here must equal those LoadFromCab passes to
  // ReadPassword, since a value opens only under the name it was bound to.
  if (!ProtectText(Password, "Password", password) ||
      !ProtectText(PermPassword, "PermPassword", permPassword) ||
      !ProtectFileMapping(FileMapping, fileMapping))
    return false;
  try {
    // From here on a host error leaves the cabinet partly written; a caller that gets false should
    // not keep it.
    ASCabMakeEmpty(cab);
    ASCabPutBool(cab, "CanExtractPages", CanExtractPages);
    ASCabPutBool(cab, "PasswordProtect", PasswordProtect);
    ASCabPutBool(cab, "CanCopy", CanCopy);
    ASCabPutBool(cab, "CanEdit", CanEdit);
    ASCabPutBool(cab, "CanEditNotes", CanEditNotes);
    ASCabPutBool(cab, "CanPrint", CanPrint);
    ASCabPutBool(cab, "HiResPrinting", HiResPrinting);
    ASCabPutBool(cab, "CanFillForms", CanFillForms);
    ASCabPutBool(cab, "CanAssemble", CanAssemble);
    ASCabPutBool(cab, "CanCreateTemplates", CanCreateTemplates);
    ASCabPutBool(cab, "AllowAll", AllowAll);
    CabPutString("Password", cab, password.c_str());
    CabPutString("PermPassword", cab, permPassword.c_str());
    ASCabPutBool(cab, "UseDataSourceForOpenPassword", UseDataSourceForOpenPassword);
    ASCabPutBool(cab, "UseDataSourceForPermissionsPassword", UseDataSourceForPermissionsPassword);
    CabPutString("PasswordField", cab, PasswordField.c_str());
    CabPutString("PermPasswordField", cab, PermPasswordField.c_str());
    ASCabPutBool(cab, "SearchForPassword", SearchForPassword);
    CabPutString("SearchRegex", cab, SearchRegex.c_str());
    ASCabPutBool(cab, "ExtractPasswordFromPage", ExtractPasswordFromPage);
    CabPutRect("ExtractionArea", cab, ExtractionArea);
    ASCabPutBool(cab, "UseFileMapping", UseFileMapping);
    CabPutStringMap(kFileMappingKey, cab, fileMapping);
    ASCabPutInt(cab, "FirstPageToSearch", FirstPageToSearch);
    ASCabPutInt(cab, "LastPageToSearch", LastPageToSearch);
    ASCabPutInt(cab, "EncryptionMethod", EncryptionMethod);
  } catch (const HostError& e) {
    // Fatal host errors travel on to the caller; the others become a plain false.
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

bool CSecuritySettings::LoadFromCab(ASConstCab cab) {
  if (cab == nullptr) return false;
  // Read into a copy, so that a damaged cabinet leaves the record whole.
  CSecuritySettings read(*this);
  try {
    // An absent key reads as false here, though the constructor starts with true. An empty cabinet
    // therefore loads with the mask 0xFFFFFF7F, and IsSecurityRequested returns true.
    read.CanExtractPages = ASCabGetBool(cab, "CanExtractPages", false);
    read.PasswordProtect = ASCabGetBool(cab, "PasswordProtect", false);
    read.CanCopy = ASCabGetBool(cab, "CanCopy", true);
    read.CanEdit = ASCabGetBool(cab, "CanEdit", true);
    read.CanEditNotes = ASCabGetBool(cab, "CanEditNotes", true);
    read.CanPrint = ASCabGetBool(cab, "CanPrint", true);
    read.HiResPrinting = ASCabGetBool(cab, "HiResPrinting", true);
    read.CanFillForms = ASCabGetBool(cab, "CanFillForms", true);
    read.CanAssemble = ASCabGetBool(cab, "CanAssemble", true);
    read.CanCreateTemplates = ASCabGetBool(cab, "CanCreateTemplates", true);
    read.AllowAll = ASCabGetBool(cab, "AllowAll", false);
    // Leading white space is dropped on this path, which is why CopyFrom trims the same two
    // fields.
    ReadPassword(cab, "Password", read.Password);
    ReadPassword(cab, "PermPassword", read.PermPassword);
    read.UseDataSourceForOpenPassword = ASCabGetBool(cab, "UseDataSourceForOpenPassword", false);
    read.UseDataSourceForPermissionsPassword =
        ASCabGetBool(cab, "UseDataSourceForPermissionsPassword", false);
    CabGetString(read.PasswordField, "PasswordField", cab, "");
    CabGetString(read.PermPasswordField, "PermPasswordField", cab, "");
    read.SearchForPassword = ASCabGetBool(cab, "SearchForPassword", false);
    CabGetString(read.SearchRegex, "SearchRegex", cab, "");
    read.ExtractPasswordFromPage = ASCabGetBool(cab, "ExtractPasswordFromPage", false);
    CabGetRect("ExtractionArea", cab, read.ExtractionArea);
    read.UseFileMapping = ASCabGetBool(cab, "UseFileMapping", false);
    ReadFileMapping(cab, read.FileMapping);
    read.FirstPageToSearch = ASCabGetInt(cab, "FirstPageToSearch", 0);
    read.LastPageToSearch = ASCabGetInt(cab, "LastPageToSearch", -1);
    read.EncryptionMethod = ASCabGetInt(cab, "EncryptionMethod", 0);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  *this = std::move(read);
  return true;
}
