// The viewer's application calls (AcroView) over the host's own settings.
#include "view/AppSettings.h"
#include "runtime/HostImpl.h"

#include <cstring>

namespace qs::host {
namespace {

AppSettings& Settings() {
  static AppSettings settings;
  return settings;
}

}  // namespace

const AppSettings& GetAppSettings() { return Settings(); }
void SetHostUnits(ASInt32 units) { Settings().units = units; }
void SetHostName(const std::string& name) { Settings().name = name; }
void SetHostLanguage(const std::string& language) { Settings().language = language; }
void SetHostVersion(ASInt16 major, ASInt16 minor) {
  Settings().majorVersion = major;
  Settings().minorVersion = minor;
}
void SetHostProduct(const std::string& product) { Settings().product = product; }
void ResetAppSettings() { Settings() = AppSettings{}; }

namespace impl {

// Only the units preference is kept; any other preference answers 0.
ASInt32 AVAppGetPreference(AVPrefsType preference) {
  return preference == avpUnits ? Settings().units : 0;
}

ASAtom AVAppGetName() { return ASAtomFromString(Settings().name.c_str()); }

// Fills the buffer with the language code, cut to fit with its terminating zero.
void AVAppGetLanguage(char* buffer, ASSize_t bufferSize) {
  if (buffer == nullptr || bufferSize == 0) return;
  const std::string& language = Settings().language;
  const size_t n = language.size() < bufferSize ? language.size() : bufferSize - 1;
  std::memcpy(buffer, language.data(), n);
  buffer[n] = '\0';
}

void AVAppGetVersion(ASInt16* major, ASInt16* minor) {
  if (major != nullptr) *major = Settings().majorVersion;
  if (minor != nullptr) *minor = Settings().minorVersion;
}

void* ASGetConfiguration(ASAtom key) {
  if (key == ASAtomNull) return nullptr;
  const char* name = ASAtomGetString(key);
  if (std::strcmp(name, "Product") == 0) return const_cast<char*>(Settings().product.c_str());
  // The host writes documents: every command that changes them is offered.
  if (std::strcmp(name, "CanEdit") == 0) return reinterpret_cast<void*>(1);
  return nullptr;
}

}  // namespace impl
}  // namespace qs::host
