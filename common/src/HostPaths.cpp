/*
 * Turns path strings into the host's path names and back, and answers file questions through them:
 * whether a folder exists, which of two files is newer, where a relative path leads. Narrow paths
 * become "Cstring" names, wide ones mostly "ASTextPath" names made from a host text. Whoever gets
 * a raw ASPathName from an Acquire function must release it through the file system that made it.
 * Creating parent folders and filling an embedded stream turn ordinary host errors into false or a
 * null object, but pass cancellation and lack of memory on.
 */
#include <common/HostPaths.h>

#include <cstdint>
#include <memory>

#include <common/DateTimeText.h>
#include <common/FileOps.h>
#include <common/Filename.h>
#include <common/HostErrors.h>
#include <common/HostText.h>
#include <common/PdfDate.h>
#include <common/RelativePaths.h>
#include <common/TextEncoding.h>
#include <platform/Unicode.h>

namespace {

// The first viewer version whose host offers the file system of host-text paths.
constexpr ASInt16 kTextPathViewerVersion = 8;

ASInt16 ViewerMajorVersion() {
  ASInt16 major = 0;
  ASInt16 minor = 0;
  AVAppGetVersion(&major, &minor);
  return major;
}

ASAtom PathType(const char* name) { return ASAtomFromString(name); }

// A "Cstring" path name of a narrow path in the default file system.
ASPathName NarrowHostPath(const char* path) {
  return ASFileSysCreatePathName(ASGetDefaultFileSys(), PathType("Cstring"), path, nullptr);
}

// The host reads `size` to tell which form of the record it was given, so it must be set before a
// call that fills one.
ASFileSysItemPropsRec EmptyItemProps() {
  ASFileSysItemPropsRec props{};
  props.size = sizeof props;
  return props;
}

// A missing item can still be reported with success, so isThere is tested before the type counts.
bool IsFolder(const ASFileSysItemPropsRec& props) {
  return props.isThere && props.type == kASFileSysFolder;
}

// Adds a PDF date entry for a known date of the item.
void PutDate(CosDoc doc, CosObj dict, const char* key, const ASTimeRec& date) {
  CString text;
  MakePdfDateString(date.year, date.month, date.date, date.hour, date.minute, date.second, text);
  CosDictPut(dict, ASAtomFromString(key),
             CosNewString(doc, false, text.c_str(), static_cast<ASTArraySize>(text.size())));
}

// The embedded-file stream of the file a path name names (see the header). The path name
// stays with the caller.
CosObj EmbeddedFileStream(CosDoc doc, ASPathName path) {
  try {
    ASFileSysItemPropsRec props = EmptyItemProps();
    if (ASFileSysGetItemProps(ASGetDefaultFileSys(), path, &props) != 0) return CosNewNull();
    ASFile opened = nullptr;
    if (ASFileSysOpenFile(ASGetDefaultFileSys(), path, kASFileModeRead, &opened) != 0)
      return CosNewNull();
    FileOwner file(opened);
    StreamOwner stream(ASFileStmRdOpen(file.get(), 0));
    // The file's bytes are read here; a length of -1 means to read up to the end of the source.
    const CosObj embedded =
        CosNewStream(doc, true, stream.get(), 0, false, CosNewNull(), CosNewNull(), -1);
    // The stream reads through the file, so it is closed first. When an error is raised, the
    // owners close both in the same order.
    stream.reset();
    file.reset();

    // The dictionary is an indirect object, while its size and dates are direct ones inside it.
    // Dates the host does not know are left out.
    const CosObj params = CosNewDict(doc, true, 5);
    CosDictPut(params, ASAtomFromString("Size"),
               CosNewInteger(doc, false, CosStreamLength(embedded)));
    if (props.creationDateKnown) PutDate(doc, params, "CreationDate", props.creationDate);
    if (props.modDateKnown) PutDate(doc, params, "ModDate", props.modDate);
    CosDictPut(CosStreamDict(embedded), ASAtomFromString("Params"), params);
    return embedded;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return CosNewNull();
  }
}

// Creates the parent folder of a path name of the default file system.
void CreateParentOf(ASPathName path) {
  PathNameOwner parent(ASFileSysAcquireParent(ASGetDefaultFileSys(), path));
  // The last argument asks for missing folders further up to be created as well. A path without a
  // parent is passed over.
  if (parent) ASFileSysCreateFolder(ASGetDefaultFileSys(), parent.get(), true);
}

}  // namespace

ASFileSys GetHostFileSys() {
  return ViewerMajorVersion() < kTextPathViewerVersion ? ASGetDefaultFileSys()
                                                       : ASGetDefaultUnicodeFileSys();
}

ASPathName AcquireHostPath(const CStringW& path) { return AcquireHostPathEx(path, nullptr); }

// A path of kHostShortPathThreshold characters or more is replaced by its short form. Without a
// short form the result is null, so a caller must test it before use.
ASPathName AcquireHostPathEx(const CStringW& path, const void* createArgument) {
  CStringW given = path;
  if (given.size() >= kHostShortPathThreshold) {
    CStringW shortPath;
    if (!GetShortPath(path, shortPath)) return nullptr;
    given = shortPath;
  }
  const HostTextOwner text(MakeHostTextW(given));
  return ASFileSysCreatePathName(ASGetDefaultFileSys(), PathType("ASTextPath"), text.get(),
                                 createArgument);
}

// `fileSys` is output only: from viewer version 8 on it is the one the host names for this path,
// before that the default one, with a narrow copy of the path. The caller needs it to release the
// name. Unlike in AcquireHostPathEx, long paths are not shortened.
ASPathName AcquireHostPathWithFileSys(const CStringW& path, ASFileSys& fileSys) {
  if (ViewerMajorVersion() >= kTextPathViewerVersion) {
    const HostTextOwner text(MakeHostTextW(path));
    fileSys = ASFileSysGetFileSysByPathName(PathType("ASTextPath"), text.get());
    return ASFileSysCreatePathName(fileSys, PathType("ASTextPath"), text.get(), nullptr);
  }
  fileSys = ASGetDefaultFileSys();
  CString narrow;
  WideToAnsi(std::u16string_view(path), narrow);
  return ASFileSysCreatePathName(fileSys, PathType("Cstring"), narrow.c_str(), nullptr);
}

ASPathName AcquireHostPathWithFileSysA(const CString& path, ASFileSys& fileSys) {
  return AcquireHostPathWithFileSys(qs::platform::Utf8ToUtf16(path), fileSys);
}

// True means that the properties were read, not that the item exists, which props->isThere tells.
// `size` is set here, so the caller need not do it.
bool GetHostItemProps(const char* path, ASFileSysItemProps props) {
  if (path == nullptr || props == nullptr) return false;
  props->size = sizeof(ASFileSysItemPropsRec);
  const PathNameOwner name(NarrowHostPath(path));
  return ASFileSysGetItemProps(ASGetDefaultFileSys(), name.get(), props) == 0;
}

bool GetHostItemPropsW(const char16_t* path, ASFileSysItemProps props) {
  if (path == nullptr || props == nullptr) return false;
  props->size = sizeof(ASFileSysItemPropsRec);
  const PathNameOwner name(AcquireHostPath(path));
  // This is the case of a long path that has no short form.
  if (!name) return false;
  return ASFileSysGetItemProps(ASGetDefaultFileSys(), name.get(), props) == 0;
}

bool HostFolderExists(const CString& path) {
  ASFileSysItemPropsRec props = EmptyItemProps();
  return GetHostItemProps(path.c_str(), &props) && IsFolder(props);
}

bool HostFolderExistsW(const CStringW& path) {
  ASFileSysItemPropsRec props = EmptyItemProps();
  return GetHostItemPropsW(path.c_str(), &props) && IsFolder(props);
}

bool CFilename::IsFolder() const { return !m_path.empty() && HostFolderExists(m_path); }

// `order` is 0 for equal times, 1 when the first file is newer and -1 when it is older: times 100
// and 250 give -1. With false it stays -2, as the properties or a modification date could not be
// had.
bool CompareFileModDates(const CString& first, const CString& second, int& order) {
  order = -2;
  ASFileSysItemPropsRec a = EmptyItemProps();
  ASFileSysItemPropsRec b = EmptyItemProps();
  if (!GetHostItemProps(first.c_str(), &a) || !GetHostItemProps(second.c_str(), &b)) return false;
  if (!a.modDateKnown || !b.modDateKnown) return false;
  std::int64_t timeA = 0;
  std::int64_t timeB = 0;
  TimeRecToTime64(a.modDate, timeA);
  TimeRecToTime64(b.modDate, timeB);
  order = timeA == timeB ? 0 : (timeA > timeB ? 1 : -1);
  return true;
}

// `text` is overwritten also when the host reports failure, so the returned value decides whether
// it counts.
bool GetHostPathNameText(ASPathName path, CStringW& text) {
  const HostTextOwner hostText(ASTextNew());
  const ASErrorCode code = ASFileSysGetPathAsASText(nullptr, path, hostText.get());
  HostTextToWide(text, hostText.get());
  return code == 0;
}

bool ResolveHostPathText(const CStringW& path, const char16_t* baseFile, CStringW& text) {
  const HostTextOwner hostText(ASTextNew());
  PathNameOwner name;
  // A relative path is taken from the folder that holds baseFile, which names a file and not a
  // folder. Without baseFile the path goes on as given.
  if (baseFile == nullptr || IsAbsolutePath(path)) {
    name.reset(AcquireHostPath(path));
  } else {
    CStringW resolved;
    ResolveRelativePath(path, resolved, GetFolderPart(CStringW(baseFile)));
    name.reset(AcquireHostPath(resolved));
  }
  // Without a path name (a long path without a short form) the host is not asked.
  const ASErrorCode code = name ? ASFileSysDisplayASTextFromPath(ASGetDefaultFileSys(), name.get(),
                                                                 nullptr, hostText.get())
                                : kASErrBadParameter;
  // When there was no path name, the host text is still the empty one made above, so `text` ends
  // empty.
  HostTextToWide(text, hostText.get());
  return code == 0;
}

// True is returned also when the host has no temporary name; an empty `path` shows that case.
bool GetHostTempFilePath(CString& path) {
  path.clear();
  const PathNameOwner temp(ASFileSysGetTempPathName(ASGetDefaultFileSys(), nullptr));
  if (!temp) return true;
  const HostMemory<char> shown(ASFileSysDisplayStringFromPath(ASGetDefaultFileSys(), temp.get()));
  if (shown) path = shown.get();
  return true;
}

// True means that no host error was raised on the way; CreateParentFolder keeps to the same rule.
bool CreateParentFolderA(const CString& path) {
  try {
    const PathNameOwner name(NarrowHostPath(path.c_str()));
    CreateParentOf(name.get());
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool CreateParentFolder(const CStringW& path) {
  try {
    ASFileSys unused = nullptr;
    const PathNameOwner name(AcquireHostPathWithFileSys(path, unused));
    CreateParentOf(name.get());
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

CosObj CreateEmbeddedFileStreamA(CosDoc doc, const CString& path) {
  // Declared outside the try block, so that the name is still alive while EmbeddedFileStream uses
  // it.
  PathNameOwner name;
  try {
    name.reset(NarrowHostPath(path.c_str()));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return CosNewNull();
  }
  return EmbeddedFileStream(doc, name.get());
}

CosObj CreateEmbeddedFileStream(CosDoc doc, const CStringW& path) {
  const PathNameOwner name(AcquireHostPath(path));
  if (!name) return CosNewNull();
  return EmbeddedFileStream(doc, name.get());
}
