#pragma once
// The user's own cabinet files (the last-used settings, the dictionaries, the exemption
// codes). A file that is there but cannot be read is never taken for an empty one: it is
// written over only with the person's yes, and then it is first kept beside itself.

#include <ctime>

#include <host/HostCalls.h>
#include <platform/Strings.h>

// The cabinet of the file at `path`, or null. `unreadable` is empty when the file was read or
// is not there, else why it cannot be read, in words that follow the file's name ("cannot be
// read: line 3: bad escape \q in a string", "is not a regular file").
ASCab LoadUserCabinetFile(const CString& path, CString& unreadable);

// The name a damaged file is kept under: "PATH.damaged-YYYYMMDD-HHMMSS" (local time).
CString DamagedFileName(const CString& path, std::time_t when);

// Keeps the damaged regular file at `path` beside it under DamagedFileName of now ("-2",
// "-3", ... added when that name is taken: an earlier copy is never replaced), so that a new
// file can be saved in its place. The file stays at `path` as well (a second link to it, or a
// copy where links cannot be made), so that a save that fails loses nothing. The kept copy's
// path; empty, with `error` saying why, when nothing was kept.
CString KeepDamagedFile(const CString& path, CString& error);
