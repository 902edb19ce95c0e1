// Cabinet files (settings, preference files, templates, code and dictionary files): any text
// is either refused with the cabinet error or read into a cabinet that writes back to a text
// that reads back to the same cabinet, value for value.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "as/Cabinet.h"
#include "as/CabinetFormat.h"
#include "runtime/HostImpl.h"

using namespace qs::host;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cab::CabPtr first;
  try {
    first.reset(ParseCabinet(qs::fuzz::AsText(data, size)));
  } catch (const HostError& e) {
    qs::fuzz::Expect(e.Code() == kASErrBadCabinet,
                     "a malformed cabinet file raised " + qs::fuzz::Describe(e));
    return 0;
  }
  // What was read writes back, and the text written reads back to an equal cabinet that
  // writes the same text again.
  std::string text;
  try {
    text = FormatCabinet(first.get());
  } catch (const HostError& e) {
    qs::fuzz::Broken("a cabinet read from a file cannot be written back: " + qs::fuzz::Describe(e));
  }
  cab::CabPtr second;
  try {
    second.reset(ParseCabinet(text));
  } catch (const HostError& e) {
    qs::fuzz::Broken("the text a cabinet was written to cannot be read back: " +
                     qs::fuzz::Describe(e) + "\n" + text);
  }
  qs::fuzz::Expect(CabinetsEqual(first.get(), second.get()),
                   "a cabinet written and read back differs from the one written\n" + text);
  qs::fuzz::Expect(FormatCabinet(second.get()) == text,
                   "a cabinet read back writes another text\n" + text);
  return 0;
}
