#pragma once
// How the documents a batch job writes are secured: the passwords (typed, or taken per file
// from a file-name map), the permission switches with their host permission bits, the
// encryption level, and where an open password may be read from a document. The record is
// data: the toolkit's password security applies it.
//
// The two passwords are stored in their protected form (jobs/ProtectedText.h), never as
// plain text; a plain value of an older settings file still reads.

#include <cstdint>

#include <host/HostCalls.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

class CSecuritySettings {
 public:
  CSecuritySettings();

  // Every permission on, no password protection, both passwords empty.
  void SetNoSecurity();
  // A copy of the other record as its stored form reads back (leading blanks of the
  // passwords removed).
  void CopyFrom(const CSecuritySettings& other);

  // The host permission bits: 0xFFFFFFFF with AllowAll or every switch on; otherwise
  // 0xFFFDF243 and the bit of each switch that is on.
  std::uint32_t GetPermissionFlags() const;
  // A permission is restricted, or a password protects the file (typed, or taken from a
  // data source).
  bool IsSecurityRequested() const;

  // The map's keys are lower-cased file names: both calls lower-case the name first (a
  // look-up also finds an entry put into the map with another case).
  void SetFileMapping(const CString& fileName, const CString& value);
  bool LookupFileMapping(const CString& fileName, CString& value) const;

  // The cabinet form; false for a null cabinet or when the host raised (the record is then
  // unchanged by a load). Saving fails when a password cannot be protected. The per-file
  // passwords are stored protected like the others, under lower-cased names; plain ones of
  // an older file are read as they stand, and any key is lower-cased as it is read.
  bool SaveToCab(ASCab cab) const;
  bool LoadFromCab(ASConstCab cab);

  std::int32_t EncryptionMethod;
  bool PasswordProtect;
  CString Password;      // the open password
  CString PermPassword;  // the permissions password
  bool UseDataSourceForOpenPassword;
  CString PasswordField;
  bool UseDataSourceForPermissionsPassword;
  CString PermPasswordField;
  bool CanCopy;
  bool CanEdit;
  bool CanEditNotes;
  bool CanPrint;
  bool CanFillForms;
  bool CanAssemble;
  bool CanCreateTemplates;
  bool AllowAll;
  bool HiResPrinting;
  bool CanExtractPages;
  CMapStringToString FileMapping;
  bool UseFileMapping;
  CString SearchRegex;
  bool SearchForPassword;
  std::int32_t FirstPageToSearch;
  std::int32_t LastPageToSearch;
  ASFixedRect ExtractionArea;
  bool ExtractPasswordFromPage;
};
