// Recipients of message files (see msgfiles/MSGFileRecipient.h).
#include <msgfiles/MSGFileRecipient.h>

#include <msgfiles/MSGProperty.h>
#include <msgfiles/MessageTexts.h>

namespace {

// The recipient type from the fixed-length properties stream: tag id 0x0C15 among the
// 16-byte entries after its 8-byte header, as a 2-byte or 4-byte value.
bool FindFixedProperty(const CByteArray& bytes, std::int32_t& type) {
  // An incomplete entry at the end is ignored, and a stream shorter than 24 bytes has no entry to
  // look at.
  for (size_t at = 8; at + 16 <= bytes.size(); at += 16) {
    // The tag is little-endian with the value type in its low half: bytes 03 00 15 0C give
    // 0x0C150003, which is id 0x0C15 and type 0x0003.
    const std::uint32_t tag = static_cast<std::uint32_t>(bytes[at]) | bytes[at + 1] << 8 |
                              bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    if ((tag >> 16) != 0x0C15) continue;
    const std::uint32_t value = static_cast<std::uint32_t>(bytes[at + 8]) | bytes[at + 9] << 8 |
                                bytes[at + 10] << 16 |
                                static_cast<std::uint32_t>(bytes[at + 11]) << 24;
    // For a 2-byte value the upper two bytes are not part of it and are masked off.
    type = static_cast<std::int32_t>((tag & 0xFFFF) == 0x0002 ? value & 0xFFFF : value);
    return true;
  }
  return false;
}

bool IsText(const CMSGProperty& property) {
  return property.Type == 0x001E || property.Type == 0x001F;
}

}  // namespace

// Returns true when the property was taken over, false when it is of no use here. Later properties
// overwrite earlier ones, so for the address the order of the calls decides.
bool CMSGFileRecipient::SetProperty(const CMSGProperty& property) {
  switch (property.Id) {
    // ParseStreamName yields id 0 for the fixed properties stream, as its name does not end in hex
    // digits; the full name therefore has to be compared.
    case 0:
      return property.StreamName == "__properties_version1.0" &&
             FindFixedProperty(property.Data, Type);
    case 0x0C15:
      Type = static_cast<std::int32_t>(property.Integer);
      return true;
    default:
      break;
  }
  if (!IsText(property)) return false;
  switch (property.Id) {
    case 0x3001:
      DisplayName = property.Text;
      return true;
    case 0x3003:
    case 0x39FE:
      Address = property.Text;
      return true;
    // This id must pass the address check before it may replace an Address set earlier.
    case 0x403E:
      if (!IsValidSmtpAddress(property.Text)) return false;
      Address = property.Text;
      return true;
    default:
      return false;
  }
}
