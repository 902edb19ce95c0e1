#pragma once
// One recipient of a message file.

#include <cstdint>

#include <platform/Strings.h>

class CMSGProperty;

class CMSGFileRecipient {
 public:
  CStringW DisplayName;   // 0x3001
  CStringW Address;       // 0x3003, 0x39FE; 0x403E when a valid SMTP address
  std::int32_t Type = 0;  // 0x0C15: 1 To, 2 CC; 0 when none

  // Stores a property read from the recipient's storage; false for an id it does not keep.
  bool SetProperty(const CMSGProperty& property);
};
