// Prints every compiled dialog template in the canonical form of gen_dialogs.py --dump, so
// that a test can compare what the C++ table holds with what the generator read from the
// data file.

#include <resources/DialogTemplates.h>

#include <cstdio>
#include <string>

namespace {

// In double quotes; UTF-8 bytes outside printable ASCII, the quote and the backslash as \xHH.
std::string Quoted(const char* text) {
  std::string out = "\"";
  for (const char* p = text; *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
      out += static_cast<char>(byte);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    }
  }
  return out + "\"";
}

}  // namespace

int main() {
  for (const DialogTemplate& d : DialogTemplates()) {
    std::printf("dialog %s %d %s %d %d %s %d %08X %08X %zu\n", d.name, d.id,
                Quoted(d.caption).c_str(), d.cx, d.cy, Quoted(d.fontFace).c_str(), d.fontPoints,
                d.style, d.exStyle, d.controls.size());
    for (const DialogControlTemplate& c : d.controls) {
      std::printf("  %s %s %d %s %d %d %d %d %08X %08X %u\n", c.className, c.name, c.id,
                  Quoted(c.text).c_str(), c.x, c.y, c.cx, c.cy, c.style, c.exStyle,
                  static_cast<unsigned>(c.image));
    }
  }
  return 0;
}
