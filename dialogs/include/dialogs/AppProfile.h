#pragma once
// The application's per-user profile: one registry key per section below
// HKEY_CURRENT_USER\Software\Korvane\Quillshade, integers as REG_DWORD and strings as REG_SZ
// (UTF-8). A missing value, or one of another type, reads as the default.

#include <platform/Strings.h>

int GetAppProfileInt(const char* section, const char* entry, int defaultValue);
CString GetAppProfileString(const char* section, const char* entry, const CString& defaultValue);
// False when the store refused the value.
bool WriteAppProfileInt(const char* section, const char* entry, int value);
bool WriteAppProfileString(const char* section, const char* entry, const CString& value);
