#pragma once
// One property of a message file as read from its stream in the compound file: the stream
// named "__substg1.0_" + four hex digits of the property id + four of its type.

#include <cstdint>

#include <platform/Containers.h>
#include <platform/Strings.h>

namespace qs::platform {
class CompoundStorage;
}

class CMSGProperty {
 public:
  CString StreamName;
  std::int32_t Type = 0;
  std::int32_t Id = 0;
  CStringW Text;
  std::int64_t Integer = 0;
  CByteArray Data;
  std::uint64_t Time = 0;  // FILETIME: 100-nanosecond steps since 1601-01-01 UTC

  // "Name: %s, ID: %d, Type: %d, Text: %s, Integer: %I64d, Binary size: %d (%s)\n" with the
  // first 80 data bytes, those of value 20 or less as blanks.
  CString Describe() const;
};

// The id from the eight characters before the last four of the name, the type from the last
// four (hex; a part that is not hex reads as 0).
void ParseStreamName(const CString& name, std::int32_t& id, std::int32_t& type);

// The code page of a message's 8-bit texts when it names none.
inline constexpr std::uint32_t kMessageDefaultCodePage = 1252;

// Reads the stream `name` of the storage into `property` by the type in its name: data,
// integer, time or text; 8-bit text (PT_STRING8) is decoded from `codePage`. False when the
// type is not read or the stream cannot be; `error` then says why (empty for a type that is
// not read).
bool ReadStreamProperty(const qs::platform::CompoundStorage& storage, const CString& name,
                        CMSGProperty& property, CString& error,
                        std::uint32_t codePage = kMessageDefaultCodePage);

// While one lives, the streams ReadStreamProperty reads take their size from `remaining`
// bytes, checked before each stream is read: one past it is not read (its error says so) and
// Exceeded() turns true. Scopes nest; the innermost counts.
class CMessageReadBudget {
 public:
  explicit CMessageReadBudget(std::uint64_t remaining);
  ~CMessageReadBudget();
  CMessageReadBudget(const CMessageReadBudget&) = delete;
  CMessageReadBudget& operator=(const CMessageReadBudget&) = delete;
  bool Exceeded() const { return m_exceeded; }

 private:
  friend bool ReadStreamProperty(const qs::platform::CompoundStorage&, const CString&,
                                 CMSGProperty&, CString&, std::uint32_t);
  std::uint64_t m_remaining;
  bool m_exceeded = false;
  CMessageReadBudget* m_outer;
};

// 8-bit text in the Windows code page as UTF-16; a code page that cannot be converted (or
// names no 8-bit encoding) reads as Windows-1252. Bytes the code page does not define
// become U+FFFD.
CStringW EightBitTextToWide(const CByteArray& bytes, std::uint32_t codePage);

// The code page a message names for its 8-bit texts in a code page property's value (the
// message code page 0x3FFD or the internet code page 0x3FDE); 0 for a value that names no
// 8-bit encoding (none, the system's own code pages, UTF-16).
std::uint32_t MessageCodePageFromProperty(std::int64_t value);
