#pragma once
// The path types of the host's file system beside "Cstring": host-text paths and the
// device-independent paths of PDF file specifications (see host/FileSysTypes.h).

#include <string>

#include <host/HostTypes.h>

namespace qs::host {

// The native path that a host text holds (its UTF-8 form).
std::string PathFromText(ASConstText text);

// The native path of a device-independent path: an absolute one as it is, a relative one
// taken from the folder of `relativeTo` (or left relative without it); "." and ".." names
// resolved, doubled "/" collapsed.
std::string PathFromDIPath(const std::string& diPath, ASPathName relativeTo);

}  // namespace qs::host
