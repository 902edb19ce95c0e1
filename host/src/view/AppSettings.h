#pragma once
// The host application's own settings that the viewer calls report: its units preference,
// its name, its language code and its version. qshost and tests set them; they keep their
// values for the process.

#include <string>

#include <host/HostTestHooks.h>
#include <host/HostTypes.h>

namespace qs::host {

struct AppSettings {
  ASInt32 units = kHostUnitsInches;
  std::string name = "qshost";
  std::string language = "ENU";  // a three-letter language code
  ASInt16 majorVersion = 9;      // the viewer version the host reports
  ASInt16 minorVersion = 0;
  std::string product = "Exchange-Pro";  // the product name ASGetConfiguration reports
};

const AppSettings& GetAppSettings();
// The setters and ResetAppSettings are declared in host/HostTestHooks.h.

}  // namespace qs::host
