#pragma once
// Password security on a document: the standard handler set up from a job's security
// settings, written when the document is next saved.

#include <docmodel/AcrobatDoc.h>
#include <jobs/SecuritySettings.h>

// Encryption levels of CSecuritySettings::EncryptionMethod: 1 RC4 with a 128-bit key, 2 AES
// with a 128-bit key, 3 AES with a 256-bit key; 0 (or a host before version 9) the host's
// own choice with a 128-bit key.
//
// True without change when the settings ask for no security. Otherwise each password is taken
// (the open password from the file-name map for this file when the settings say so), trimmed
// and cut to 255 bytes, and used only when it is not empty and password protection is on;
// with neither password used the result is false and nothing changes. False when the host
// raised or gave no security record.
bool ApplyPasswordSecurity(CAcrobatDoc& doc, const CSecuritySettings& settings);
// The same for a document about to be saved under `savePath`: its file name (with extension)
// is the one looked up in the file-name map, whatever file the document was read from (a new
// document, such as a split part, has none). An empty path looks up the document's own file.
bool ApplyPasswordSecurity(CAcrobatDoc& doc, const CSecuritySettings& settings,
                           const CString& savePath);
