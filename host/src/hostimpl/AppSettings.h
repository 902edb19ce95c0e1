#pragma once
// The host application's own settings that the viewer calls report: its units preference,
// its name, its language code and its version. qshost and tests set them; they keep their
// values for the process.

#include <string>

#include <host/HostTypes.h>

namespace qs::host {

// Units preference answers (AVAppGetPreference with avpUnits).
enum : ASInt32 { kHostUnitsPoints = 0, kHostUnitsInches = 1, kHostUnitsMillimetres = 2 };

struct AppSettings {
  ASInt32 units = kHostUnitsInches;
  std::string name = "qshost";
  std::string language = "ENU";  // a three-letter language code
  ASInt16 majorVersion = 9;      // the viewer version the host reports
  ASInt16 minorVersion = 0;
};

const AppSettings& GetAppSettings();
void SetHostUnits(ASInt32 units);
void SetHostName(const std::string& name);
void SetHostLanguage(const std::string& language);
void SetHostVersion(ASInt16 major, ASInt16 minor);
// Back to the defaults above.
void ResetAppSettings();

}  // namespace qs::host
