// Properties of message files (see msgfiles/MSGProperty.h).
#include <msgfiles/MSGProperty.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include <common/CodePage.h>
#include <common/TextEncoding.h>
#include <platform/CompoundFile.h>

namespace {

// The hex value of the text; 0 when any character is not a hex digit.
std::int32_t HexValue(const CString& text) {
  std::uint32_t value = 0;
  for (char c : text) {
    int digit = 0;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return 0;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return static_cast<std::int32_t>(value);
}

// Goes from the last byte down to the first: 34 12 with count 2 gives 0x12, then 0x1234. The
// caller must make sure that bytes holds at least count bytes.
std::uint64_t LittleEndian(const CByteArray& bytes, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = count; i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

bool ReadText(const CByteArray& bytes, std::int32_t type, std::uint32_t codePage,
              CMSGProperty& property, CString& error) {
  if (type == 0x001F) {
    property.Text.clear();
    // Two bytes make one unit, low byte first, so 41 00 becomes "A". An odd byte at the end is
    // dropped by the division.
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i)
      property.Text += static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return true;
  }
  if (type == 0x001E) {
    property.Text = EightBitTextToWide(bytes, codePage);
    return true;
  }
  error = "The property is not a string.";
  return false;
}

// The type fixes the expected size: 2, 4 or 8 bytes. Data of another size is not an error; Integer
// is then 0 and the result is still true.
bool ReadInteger(const CByteArray& bytes, std::int32_t type, CMSGProperty& property,
                 CString& error) {
  std::size_t need = 0;
  if (type == 0x0002 || type == 0x000B)
    need = 2;
  else if (type == 0x0003 || type == 0x000A)
    need = 4;
  else if (type == 0x0014)
    need = 8;
  else {
    error = "The property is not an integer or boolean.";
    return false;
  }
  property.Integer = 0;
  if (bytes.size() == need) {
    const std::uint64_t raw = LittleEndian(bytes, need);
    // The casts through signed types extend the sign: bytes FF FF of a 2-byte type give -1, not
    // 65535.
    if (need == 2)
      property.Integer = static_cast<std::int16_t>(raw);
    else if (need == 4)
      property.Integer = static_cast<std::int32_t>(raw);
    else
      property.Integer = static_cast<std::int64_t>(raw);
  }
  return true;
}

bool ReadTime(const CByteArray& bytes, std::int32_t type, CMSGProperty& property, CString& error) {
  if (type != 0x0040 && type != 0x0014) {
    error = "The property is not an PT_SYSTIME or PT_8.";
    return false;
  }
  // A time has to be exactly 8 bytes; it is kept as the raw unsigned 64-bit number, without
  // conversion.
  if (bytes.size() != 8) return false;
  property.Time = LittleEndian(bytes, 8);
  return true;
}

}  // namespace

// Returns 0 for a value that cannot be used as a code page, which callers treat as "unknown".
// Negative values fall under the first test, and the upper bound keeps the cast from losing bits.
std::uint32_t MessageCodePageFromProperty(std::int64_t value) {
  // 0 to 3 are the system's ANSI, OEM, Mac and thread code pages, 1200 and 1201 UTF-16:
  // none of them says how the message's bytes were written.
  if (value <= 3 || value > 65535 || value == 1200 || value == 1201) return 0;
  return static_cast<std::uint32_t>(value);
}

CStringW EightBitTextToWide(const CByteArray& bytes, std::uint32_t codePage) {
  // Stored texts may carry their terminating zero: the text ends at the first one.
  const auto* data = reinterpret_cast<const char*>(bytes.data());
  std::string_view text(data, bytes.size());
  if (const size_t zero = text.find('\0'); zero != std::string_view::npos)
    text.remove_suffix(text.size() - zero);
  if (text.empty()) return {};
  // The message's own code page is tried first. If it is unusable or the conversion yields
  // nothing, the default code page is used, so text that is not empty gets a second chance.
  if (MessageCodePageFromProperty(codePage) != 0) {
    CStringW wide = CodePageToWide(text, codePage);
    if (!wide.empty()) return wide;
  }
  return CodePageToWide(text, kMessageDefaultCodePage);
}

// The last eight characters hold two hex numbers: "__substg1.0_0037001F" gives id 0x0037 and type
// 0x001F. Shorter names leave both at 0, and so does "__properties_version1.0", where both groups
// contain characters that are not hex digits.
void ParseStreamName(const CString& name, std::int32_t& id, std::int32_t& type) {
  id = 0;
  type = 0;
  if (name.size() < 8) return;
  id = HexValue(name.substr(name.size() - 8, 4));
  type = HexValue(name.substr(name.size() - 4));
}

// The innermost budget of this thread, or null when reads are not limited. Being thread-local, it
// neither limits nor counts reads made on other threads.
static thread_local CMessageReadBudget* g_budget = nullptr;

// Makes itself the current budget and remembers the one before, so budgets nest like a stack.
// Reads are charged to the innermost one, and budgets must be destroyed in reverse order on the
// thread that created them.
CMessageReadBudget::CMessageReadBudget(std::uint64_t remaining)
    : m_remaining(remaining), m_outer(g_budget) {
  g_budget = this;
}

CMessageReadBudget::~CMessageReadBudget() { g_budget = m_outer; }

// Fills the property from one stream: the name gives id and type, the type selects the reader, and
// the bytes read are charged to the thread's budget. The property is reset first, so after a
// failure it still carries the name, id and type, but no values from an earlier use.
bool ReadStreamProperty(const qs::platform::CompoundStorage& storage, const CString& name,
                        CMSGProperty& property, CString& error, std::uint32_t codePage) {
  property = CMSGProperty();
  property.StreamName = name;
  ParseStreamName(name, property.Id, property.Type);
  const std::int32_t type = property.Type;
  enum { kData, kInteger, kTime, kText } kind;
  // The type is sorted out before the stream is read, so an unsupported type costs no budget. It
  // returns false without setting an error text.
  switch (type) {
    case 0x0000:
    case 0x000D:
    case 0x0048:
    case 0x0102:
      kind = kData;
      break;
    case 0x0002:
    case 0x0003:
    case 0x000A:
    case 0x000B:
    case 0x0014:
      kind = kInteger;
      break;
    case 0x0007:
    case 0x0040:
      kind = kTime;
      break;
    case 0x001E:
    case 0x001F:
      kind = kText;
      break;
    default:
      return false;
  }
  std::string bytes;
  int code = 0;
  CMessageReadBudget* budget = g_budget;
  // The limit is signed and -1 stands for no budget, so a larger unsigned remainder is cut to
  // INT64_MAX instead of turning negative.
  const std::int64_t limit =
      budget == nullptr
          ? -1
          : static_cast<std::int64_t>(std::min<std::uint64_t>(budget->m_remaining, INT64_MAX));
  if (!storage.ReadStream(name, bytes, code, limit)) {
    // EFBIG under a budget means the stream was larger than what remained. The flag lets the
    // budget's owner tell this apart from an ordinary read error.
    if (code == EFBIG && budget != nullptr) {
      budget->m_exceeded = true;
      error = "the message's parts would take more than its limit";
    } else {
      error = qs::platform::CompoundErrorText(code);
    }
    return false;
  }
  // The unsigned subtraction relies on ReadStream having kept to the limit passed above.
  if (budget != nullptr) budget->m_remaining -= bytes.size();
  CByteArray data(bytes.begin(), bytes.end());
  switch (kind) {
    case kData:
      property.Data = std::move(data);
      return true;
    case kInteger:
      return ReadInteger(data, type, property, error);
    case kTime:
      return ReadTime(data, type, property, error);
    case kText:
      return ReadText(data, type, codePage, property, error);
  }
  return false;
}

// Builds one line for display. At most the first 80 data bytes are shown, while the size given is
// that of all the data. Text that cannot be converted appears empty.
CString CMSGProperty::Describe() const {
  int utf8Length = 0;
  const std::unique_ptr<char[]> utf8 =
      WideToUtf8(Text.data(), static_cast<int>(Text.size()), utf8Length);
  const CString text = utf8 != nullptr ? CString(utf8.get(), static_cast<size_t>(utf8Length)) : "";
  CString head;
  for (std::size_t i = 0; i < Data.size() && i < 80; ++i)
    head += Data[i] <= 20 ? ' ' : static_cast<char>(Data[i]);
  const CString integer = std::to_string(Integer);
  return "Name: " + StreamName + ", ID: " + std::to_string(Id) + ", Type: " + std::to_string(Type) +
         ", Text: " + text + ", Integer: " + integer +
         ", Binary size: " + std::to_string(Data.size()) + " (" + head + ")\n";
}
