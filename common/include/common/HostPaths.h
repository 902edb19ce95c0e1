#pragma once
// Host file-system paths: the system's paths as host path names and back as text, the
// host's answers about files and folders, parent folders, temporary paths, modification
// dates and the streams of embedded files.
//
// Only the operations that say so catch host errors; the others leave a host error to the
// caller's guarded block. A path name returned here belongs to the caller, who releases it
// (ASFileSysReleasePath, or a PathNameOwner). No function shows a message.

#include <common/HostOwners.h>
#include <host/HostCalls.h>
#include <platform/Strings.h>

// The file system of host-text paths from viewer version 8 on, else the default one.
ASFileSys GetHostFileSys();

// Paths of this many characters or more are handed to the host in their short form.
inline constexpr size_t kHostShortPathThreshold = 260;

// A host path name ("ASTextPath", default file system) of a UTF-16 path; a path of 260
// characters or more goes by its short form (GetShortPath, which here is the path itself).
// Null when there is no such form.
ASPathName AcquireHostPath(const CStringW& path);
// The same with the fourth argument of the host's path creation.
ASPathName AcquireHostPathEx(const CStringW& path, const void* createArgument);
// From viewer version 8 on: an "ASTextPath" path name in the file system for that path,
// reported through `fileSys`. Before: a "Cstring" path name of the path in the ANSI code
// page, in the default file system.
ASPathName AcquireHostPathWithFileSys(const CStringW& path, ASFileSys& fileSys);
ASPathName AcquireHostPathWithFileSysA(const CString& path, ASFileSys& fileSys);

// The host's item properties of a path (a "Cstring" path name, or AcquireHostPath for the
// UTF-16 twin); false for a null path or record and when the host reports an error.
bool GetHostItemProps(const char* path, ASFileSysItemProps props);
bool GetHostItemPropsW(const char16_t* path, ASFileSysItemProps props);
// True when the host reports an existing folder at the path.
bool HostFolderExists(const CString& path);
bool HostFolderExistsW(const CStringW& path);

// Sets `order` to 0 when both files were last modified in the same second, 1 when the first
// is newer, -1 when it is older; -2 and false when a file has no known modification date.
bool CompareFileModDates(const CString& first, const CString& second, int& order);

// The host's text of a path name; true when the host gave it.
bool GetHostPathNameText(ASPathName path, CStringW& text);
// The host's display text of `path`, resolved against the folder of the file `baseFile`
// when the path is relative and a base is given (null: none); true when the host gave it.
bool ResolveHostPathText(const CStringW& path, const char16_t* baseFile, CStringW& text);
// A new temporary file of the host (it exists, empty) and its path; an empty path when the
// host gave none. Always true.
bool GetHostTempFilePath(CString& path);

// Creates the folder the path lies in, with its missing ancestors. False when the host
// raised an error (the folder could not be made).
bool CreateParentFolderA(const CString& path);
bool CreateParentFolder(const CStringW& path);

// A new indirect stream of the document whose data are the file's bytes, with a "Params"
// dictionary of "Size" (the byte count) and, where the host knows them, "CreationDate" and
// "ModDate" (PDF dates). The null object when the file cannot be read or the host raised.
CosObj CreateEmbeddedFileStreamA(CosDoc doc, const CString& path);
CosObj CreateEmbeddedFileStream(CosDoc doc, const CStringW& path);
