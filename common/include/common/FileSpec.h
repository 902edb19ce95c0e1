#pragma once
// PDF file specifications (the objects that name other files: the targets of remote
// go-to and launch actions, embedded files, ...), their device-independent paths and the
// host path names they resolve to; and two collectors for host enumerations of Cos
// objects.
//
// A file specification is its Cos object: a string (the path itself) or a dictionary
// whose "UF", "F", "Unix" or "DOS" entry holds the path, first found first. A dictionary
// whose file system ("FS") is "URL" names no file. The host calls here run without a
// guarded block of their own: a host error reaches the caller's.

#include <host/HostCalls.h>
#include <platform/Containers.h>

#include <common/HostText.h>

using HostFileSpec = CosObj;

// The file specification of a Cos object (the object itself).
HostFileSpec FileSpecFromCos(CosObj obj);
// A string, or a dictionary naming a file (see above).
bool IsFileSpecValid(HostFileSpec spec);
// The device-independent path, as narrow text in the host encoding; false (and an empty
// text) for an invalid specification.
bool GetFileSpecDIPath(HostFileSpec spec, CString& text);
// The host path name of the specification, a relative path taken from the folder of
// `relativeTo` (null: left relative); null for an invalid specification. The caller
// releases it.
ASPathName AcquireFileSpecPath(HostFileSpec spec, ASPathName relativeTo);
// The same relative to the document's file (a document without a file: left relative).
ASPathName AcquireFileSpecPathForDoc(HostFileSpec spec, PDDoc doc);
// True when the specification is valid and the file it resolves to, relative to the
// document's file, exists.
bool CanResolveFileSpec(HostFileSpec spec, PDDoc doc);
// The host's text of the path the specification resolves to relative to the document;
// false when there is none (or the host gave no text).
bool GetFileSpecFileName(HostFileSpec spec, CStringW& name, PDDoc doc);
// The same into a host text; true once a path name was acquired.
bool GetFileSpecFileNameText(HostFileSpec spec, CHostText& text, PDDoc doc);

// Host enumeration procedures; both always go on (true) and do nothing without client
// data. The first appends the text of a Cos string or name (control characters as blanks)
// to a CStringArrayW; the second appends the object to a std::vector<CosObj>.
ASBool CollectCosStringsProc(CosObj obj, CosObj value, void* clientData);
ASBool CollectCosObjectsProc(CosObj obj, CosObj value, void* clientData);
