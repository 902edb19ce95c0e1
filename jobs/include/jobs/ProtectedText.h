#pragma once
// Secrets kept in settings files (passwords of jobs) in a form only the current user can read
// back: AES-256-GCM under a random key of the user's own, stored in a file of the user's
// config folder that only the user may read ("qsplatform/protect.key", made on first use).
//
// The protected form is "qsprot1:" and the base-64 of a 12-byte nonce, the cipher text and the
// 16-byte tag. The purpose (the settings key the secret is stored under) is bound to the text as
// associated data, so a protected value moved to another key does not read.

#include <platform/Strings.h>

// The protected form of the secret; false (and an empty result) when the user's key cannot be
// had (no home folder, the key file cannot be made or read). An empty secret gives an empty
// result and true.
bool ProtectText(const CString& secret, const char* purpose, CString& out);
// True when the text is in the protected form (whether or not this user can open it).
bool IsProtectedText(const CString& text);
// The secret of a protected text; a text that is not in the protected form is a plain value
// of an older file and is given as it stands. False (and an empty result) for a protected
// text this user's key does not open or that was altered.
bool UnprotectText(const CString& text, const char* purpose, CString& out);
