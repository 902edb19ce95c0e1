/*
 * Stores arrays, maps, points, rectangles and single values in host cabinets, reads them back, and
 * moves whole cabinets to and from files and Cos streams. A compound value becomes a sub-cabinet:
 * lists and maps use the keys "0", "1" and so on beside a NumItems count, while points and
 * rectangles use named entries. Put functions build the sub-cabinet completely before the parent
 * takes it over, and owner objects release whatever has not been handed on when an error is
 * thrown. Array and map getters clear their output first, return false for an absent value and
 * raise an error for an impossible count.
 */
#include <common/HostCabinet.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostPaths.h>
#include <common/HostText.h>
#include <common/StringUtils.h>
#include <platform/Unicode.h>

namespace {

constexpr char kNumItems[] = "NumItems";

// Keys are plain decimal and start at zero; writers and readers share this function, so changing
// it would make stored cabinets unreadable.
std::string ItemKey(size_t index) { return std::to_string(index); }

// Puts a new host text under the key; the cabinet takes it over once the put succeeds.
void PutText(ASCab cab, const char* key, ASText text) {
  // The owner frees the text if the put throws. Releasing it before the put would leak it in that
  // case, and not releasing it afterwards would free it under the cabinet.
  HostTextOwner owned(text);
  ASCabPutText(cab, key, owned.get());
  owned.release();
}

void PutNarrowText(ASCab cab, const std::string& key, const CString& value) {
  PutText(cab, key.c_str(), MakeHostText(value));
}

void PutWideText(ASCab cab, const std::string& key, const CStringW& value) {
  PutText(cab, key.c_str(), MakeHostTextW(value));
}

void PutCount(ASCab cab, size_t count) { ASCabPutInt(cab, kNumItems, static_cast<ASInt32>(count)); }

// The item count of the compound value `name`. Its items are entries of its own cabinet, so
// a count beyond that cabinet's entries is more than the file holds: the value is malformed.
// (A count may still leave out some items: they read as missing.)
ASInt32 GetCount(ASConstCab cab, const char* name) {
  // A missing count reads as 0, so a sub-cabinet without NumItems gives an empty collection.
  const ASInt32 count = ASCabGetInt(cab, kNumItems, 0);
  // NumItems is itself one of the entries, so the bound is one above the number of items: three
  // items make four entries. The check keeps the readers' loops in proportion to what the cabinet
  // really holds.
  const ASTArraySize entries = ASCabNumEntries(cab);
  if (count < 0) {
    RaiseMalformed(std::string("\"") + name + "\" is malformed: its " + kNumItems + " " +
                   std::to_string(count) + " is negative");
  }
  if (count > entries) {
    RaiseMalformed(std::string("\"") + name + "\" is malformed: its " + kNumItems + " " +
                   std::to_string(count) + " is more than the " + std::to_string(entries) +
                   " entries it holds");
  }
  return count;
}

// Makes the sub-cabinet of a compound value, lets `fill` put its entries and hands it to
// the parent under `name`. False when the host gives no cabinet.
template <class Fill>
bool PutCompound(const char* name, ASCab cab, Fill fill) {
  // Until release the sub-cabinet belongs to this owner, so an error thrown by fill or by the put
  // frees it and leaves no half-filled value in the parent.
  CabinetOwner sub(ASCabNew());
  if (!sub) return false;
  fill(sub.get());
  ASCabPutCab(cab, name, sub.get());
  sub.release();
  return true;
}

// The narrow text of an item: its text when it holds one, else the default.
CString ItemString(ASConstCab cab, size_t index, const char* defaultValue = "") {
  CString out;
  return CabGetString(out, ItemKey(index).c_str(), cab, defaultValue);
}

CStringW ItemText(ASConstCab cab, size_t index) {
  CStringW out;
  return CabGetText(out, ItemKey(index).c_str(), cab, u"");
}

// An item's decimal text as a 32-bit number; values beyond the range give the largest.
std::uint32_t ParseUnsigned(const CString& text) {
  // Text without leading digits gives 0, and "12abc" gives 12. "4294967296" is one past the range
  // and comes back as 4294967295.
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

// A fixed number as stored settings hold it: through the host's float conversion (24
// significant bits), not the exact FixedToDouble, so stored values stay as they were.
double FixedToStoredDouble(ASFixed value) { return static_cast<double>(ASFixedToFloat(value)); }

// Each pair takes two neighbouring items, key first, so NumItems is twice the map's size. A map
// with a=1 and b=2 gives the items "a", "1", "b", "2" and a count of 4. The getters rely on this
// order and step by two.
template <class Map>
bool PutMap(const char* name, ASCab cab, const Map& map) {
  return PutCompound(name, cab, [&](ASCab sub) {
    PutCount(sub, 2 * map.size());
    size_t item = 0;
    for (const auto& [key, value] : map) {
      // The branch is chosen at compile time because the wide and narrow put functions take
      // different string types.
      if constexpr (std::is_same_v<typename Map::key_type, CStringW>) {
        PutWideText(sub, ItemKey(item++), key);
        PutWideText(sub, ItemKey(item++), value);
      } else {
        PutNarrowText(sub, ItemKey(item++), key);
        PutNarrowText(sub, ItemKey(item++), value);
      }
    }
  });
}

// Opens a file of the default file system; null on an error code.
FileOwner OpenFile(ASPathName path, ASUns16 mode) {
  ASFile file = nullptr;
  if (ASFileSysOpenFile(ASGetDefaultFileSys(), path, mode, &file) != 0) return FileOwner();
  return FileOwner(file);
}

// Closes the file; false when the host reports that it could not be finished.
bool CloseFile(FileOwner& file) { return ASFileClose(file.release()) == 0; }

// Reads a cabinet file from an open path name.
ASCab LoadFrom(ASPathName path) {
  FileOwner file = OpenFile(path, kASFileModeRead);
  if (!file) return nullptr;
  StreamOwner stream(ASFileStmRdOpen(file.get(), 0));
  if (!stream) return nullptr;
  CabinetOwner cab(ASCabReadFromStream(stream.get()));
  // The stream works on the file, so it has to be closed first. The cabinet is already in memory
  // by then, and the result of closing the file does not affect it.
  stream.reset();
  CloseFile(file);
  return cab.release();
}

// Writes a cabinet file; true once the host finished the file.
bool SaveTo(ASPathName path, ASConstCab cab) {
  FileOwner file = OpenFile(path, kASFileModeWrite | kASFileModeCreate);
  if (!file) return false;
  StreamOwner stream(ASFileStmWrOpen(file.get(), 0));
  if (!stream) return false;
  ASCabWriteToStream(cab, stream.get());
  // Ending the stream comes before closing the file beneath it. On an early return or a thrown
  // error the owners keep the same order, since locals are destroyed in reverse.
  stream.reset();
  // The host puts the file in place when it is closed: a close that fails wrote nothing.
  return CloseFile(file);
}

// Whether the path names a regular file that can be opened; else why not, in words that
// follow the file's name. Judged on the opened file, opened without waiting: a pipe with no
// writer or a device would otherwise hold the caller at its open.
bool IsRegularFileToRead(const char* path, CString& problem) {
  // Besides not waiting, the flags keep a terminal from becoming the controlling one and keep the
  // descriptor out of programs started meanwhile.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    problem = errno == ENOENT   ? CString("does not exist")
              : errno == EISDIR ? CString("is a folder")
                                : CString("cannot be read: ") + std::strerror(errno);
    return false;
  }
  struct stat info {};
  const bool known = fstat(fd, &info) == 0;
  // close may overwrite errno, so the reason for a failed fstat is saved first.
  const int statError = errno;
  close(fd);
  if (!known) {
    problem = CString("cannot be read: ") + std::strerror(statError);
    return false;
  }
  // Opening a folder for reading alone normally succeeds, so folders are usually recognised here
  // rather than by EISDIR above.
  if (S_ISDIR(info.st_mode)) {
    problem = "is a folder";
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    problem = "is not a regular file";
    return false;
  }
  return true;
}

}  // namespace

bool CabPutDWordArray(const char* name, ASCab cab, const CDWordArray& array) {
  return PutCompound(name, cab, [&](ASCab sub) {
    PutCount(sub, array.size());
    // Values are kept as decimal text, which holds the full unsigned range: 4294967295 is written
    // as those digits and ParseUnsigned restores it.
    for (size_t i = 0; i < array.size(); ++i)
      PutNarrowText(sub, ItemKey(i), std::to_string(array[i]));
  });
}

bool CabGetDWordArray(const char* name, ASConstCab cab, CDWordArray& array) {
  // Clearing comes before the lookup, so the array is empty, not stale, when the result is false.
  array.clear();
  ASConstCab sub = ASCabGetCab(cab, name);
  if (sub == nullptr) return false;
  const ASInt32 count = GetCount(sub, name);
  // A missing item becomes 0 and keeps its place, so later values do not change their index.
  for (ASInt32 i = 0; i < count; ++i) array.push_back(ParseUnsigned(ItemString(sub, i, "0")));
  return true;
}

bool CabPutStringArray(const char* name, ASCab cab, const CStringArray& array) {
  return PutCompound(name, cab, [&](ASCab sub) {
    PutCount(sub, array.size());
    for (size_t i = 0; i < array.size(); ++i) PutNarrowText(sub, ItemKey(i), array[i]);
  });
}

bool CabGetStringArray(const char* name, ASConstCab cab, CStringArray& array) {
  array.clear();
  ASConstCab sub = ASCabGetCab(cab, name);
  if (sub == nullptr) return false;
  const ASInt32 count = GetCount(sub, name);
  for (ASInt32 i = 0; i < count; ++i) {
    const std::string key = ItemKey(i);
    // Missing items are left out here and later ones move up: a count of 3 with only the keys "0"
    // and "2" gives two strings. Callers cannot take an index in the result for the stored key.
    if (!ASCabKnown(sub, key.c_str())) continue;
    const char* text = HostTextToNarrow(ASCabGetText(sub, key.c_str()));
    array.push_back(text != nullptr ? text : "");
  }
  return true;
}

bool CabPutTextArray(const char* name, ASCab cab, const CStringArrayW& array) {
  return PutCompound(name, cab, [&](ASCab sub) {
    PutCount(sub, array.size());
    for (size_t i = 0; i < array.size(); ++i) PutWideText(sub, ItemKey(i), array[i]);
  });
}

bool CabGetTextArray(const char* name, ASConstCab cab, CStringArrayW& array) {
  array.clear();
  ASConstCab sub = ASCabGetCab(cab, name);
  if (sub == nullptr) return false;
  const ASInt32 count = GetCount(sub, name);
  // Unlike the narrow version, a missing item is kept as an empty string, so every index equals
  // the stored key.
  for (ASInt32 i = 0; i < count; ++i) array.push_back(ItemText(sub, i));
  return true;
}

bool CabPutStringMap(const char* name, ASCab cab, const CMapStringToString& map) {
  return PutMap(name, cab, map);
}

bool CabGetStringMap(const char* name, ASConstCab cab, CMapStringToString& map) {
  map.clear();
  ASConstCab sub = ASCabGetCab(cab, name);
  if (sub == nullptr) return false;
  const ASInt32 count = GetCount(sub, name);
  // With an odd count the last key still reads the item after it, which gives an empty value when
  // absent. If a key occurs twice, the later value replaces the earlier.
  for (ASInt32 i = 0; i < count; i += 2) map[ItemString(sub, i)] = ItemString(sub, i + 1);
  return true;
}

bool CabPutTextMap(const char* name, ASCab cab, const CMapStringToStringW& map) {
  return PutMap(name, cab, map);
}

bool CabGetTextMap(const char* name, ASConstCab cab, CMapStringToStringW& map) {
  map.clear();
  ASConstCab sub = ASCabGetCab(cab, name);
  if (sub == nullptr) return false;
  const ASInt32 count = GetCount(sub, name);
  for (ASInt32 i = 0; i < count; i += 2) map[ItemText(sub, i)] = ItemText(sub, i + 1);
  return true;
}

// The lists are flattened into one pair per value with the key repeated: a with the values x and y
// gives the items "a", "x", "a", "y" and a count of 4. A key with no values writes nothing and is
// therefore absent after reading.
bool CabPutStringListMap(const char* name, ASCab cab, const CStringListMap& map) {
  return PutCompound(name, cab, [&](ASCab sub) {
    size_t item = 0;
    for (const auto& [key, values] : map) {
      for (const CString& value : values) {
        PutNarrowText(sub, ItemKey(item++), key);
        PutNarrowText(sub, ItemKey(item++), value);
      }
    }
    // The count goes in last because the number of pairs is known only after walking the lists.
    PutCount(sub, item);
  });
}

bool CabGetStringListMap(const char* name, ASConstCab cab, CStringListMap& map) {
  StringListMapRemoveAll(map);
  ASConstCab sub = ASCabGetCab(cab, name);
  if (sub == nullptr) return false;
  const ASInt32 count = GetCount(sub, name);
  for (ASInt32 i = 0; i < count; i += 2)
    StringListMapAdd(map, ItemString(sub, i), ItemString(sub, i + 1));
  return true;
}

bool CabPutPoint(const char* name, ASCab cab, const ASFixedPoint& point) {
  return PutCompound(name, cab, [&](ASCab sub) {
    // A point has a fixed set of named entries, so it carries no NumItems and its getter makes no
    // count check.
    ASCabPutDouble(sub, "h", FixedToStoredDouble(point.h));
    ASCabPutDouble(sub, "v", FixedToStoredDouble(point.v));
  });
}

bool CabGetPoint(const char* name, ASConstCab cab, ASFixedPoint& point) {
  ASConstCab sub = ASCabGetCab(cab, name);
  if (sub == nullptr) return false;
  // An absent coordinate reads as 0. When the whole value is absent the point keeps what the
  // caller had in it, in contrast to the arrays and maps.
  point.h = ASFloatToFixed(ASCabGetDouble(sub, "h", 0.0));
  point.v = ASFloatToFixed(ASCabGetDouble(sub, "v", 0.0));
  return true;
}

bool CabPutRect(const char* name, ASCab cab, const ASFixedRect& rect) {
  return PutCompound(name, cab, [&](ASCab sub) {
    ASCabPutDouble(sub, "Left", FixedToStoredDouble(rect.left));
    ASCabPutDouble(sub, "Right", FixedToStoredDouble(rect.right));
    ASCabPutDouble(sub, "Top", FixedToStoredDouble(rect.top));
    ASCabPutDouble(sub, "Bottom", FixedToStoredDouble(rect.bottom));
  });
}

bool CabGetRect(const char* name, ASConstCab cab, ASFixedRect& rect) {
  ASConstCab sub = ASCabGetCab(cab, name);
  if (sub == nullptr) return false;
  // As with points, single missing sides become 0, and the rectangle is left untouched when the
  // function returns false.
  rect.left = ASFloatToFixed(ASCabGetDouble(sub, "Left", 0.0));
  rect.right = ASFloatToFixed(ASCabGetDouble(sub, "Right", 0.0));
  rect.top = ASFloatToFixed(ASCabGetDouble(sub, "Top", 0.0));
  rect.bottom = ASFloatToFixed(ASCabGetDouble(sub, "Bottom", 0.0));
  return true;
}

bool CabPutCosScalar(const char* name, ASCab cab, CosObj obj) {
  const CosType type = CosObjGetType(obj);
  // A null object stores nothing, so an entry already under the name stays as it is.
  if (type == CosNull) return false;
  return PutCompound(name, cab, [&](ASCab sub) {
    // The key of the single entry records the type: "I" for an integer, "F" for a real, "B" for a
    // boolean. Other types leave the sub-cabinet empty.
    switch (type) {
      case CosInteger:
        ASCabPutInt(sub, "I", CosIntegerValue(obj));
        break;
      // The real's own value: a detour through 16.16 fixed would round it and clamp it
      // to +-32768.
      case CosReal:
        ASCabPutDouble(sub, "F", CosRealValue(obj));
        break;
      case CosBoolean:
        ASCabPutBool(sub, "B", CosBooleanValue(obj));
        break;
      default:
        break;
    }
  });
}

// A null value is refused, while an empty string is stored like any other text.
bool CabPutString(const char* name, ASCab cab, const char* value) {
  if (name == nullptr || value == nullptr) return false;
  PutText(cab, name, MakeHostText(value));
  return true;
}

std::vector<CString> CabCabinetKeys(ASConstCab cab) {
  std::vector<CString> keys;
  // The callback is a plain function without captures, so the vector travels through the data
  // pointer. Returning true keeps the enumeration going past entries of other types. Keys inside
  // nested cabinets are not collected.
  ASCabEnum(
      cab,
      [](const char* key, ASCabValueType type, void* data) -> ASBool {
        if (type == kASValueCabinet) static_cast<std::vector<CString>*>(data)->emplace_back(key);
        return true;
      },
      &keys);
  return keys;
}

CString& CabGetString(CString& out, const char* name, ASConstCab cab, const char* defaultValue) {
  // The type is tested, not mere presence, so a number or cabinet under the name yields the
  // default. Text that cannot be had in narrow form yields an empty string instead.
  if (ASCabGetType(cab, name) == kASValueText) {
    const char* text = HostTextToNarrow(ASCabGetText(cab, name));
    out = text != nullptr ? text : "";
  } else {
    out = defaultValue != nullptr ? defaultValue : "";
  }
  return out;
}

bool CabPutText(const char* name, ASCab cab, const CStringW& value) {
  if (name == nullptr) return false;
  PutText(cab, name, MakeHostTextW(value));
  return true;
}

CStringW& CabGetText(CStringW& out, const char* name, ASConstCab cab,
                     const char16_t* defaultValue) {
  // Presence alone decides here, unlike CabGetString: the default serves only for a name the
  // cabinet does not know.
  if (ASCabKnown(cab, name)) {
    HostTextToWide(out, ASCabGetText(cab, name));
  } else {
    out = defaultValue != nullptr ? defaultValue : u"";
  }
  return out;
}

bool CabPutRawString(ASCab cab, const char* name, const CString& value) {
  // The length runs to the first zero byte, so anything in the value behind an embedded zero is
  // not stored.
  const size_t length = std::strlen(value.c_str());
  HostMemory<char> copy(static_cast<char*>(ASmalloc(length + 2)));
  if (!copy) return false;
  std::memcpy(copy.get(), value.c_str(), length + 1);
  // The cabinet takes over the buffer itself, which is why it comes from the host's allocator and
  // is released only after the put succeeds.
  ASCabPutString(cab, name, copy.get());
  copy.release();
  return true;
}

// Walks the path one name at a time and returns the cabinet at its end, or null when a step is not
// a cabinet and may not be made. A path without names gives cab itself. The result belongs to the
// tree above it, so callers must not free it.
ASCab CabFindPath(ASCab cab, const char* keyPath, bool create) {
  CStringArray names;
  TokenizeToArray(keyPath != nullptr ? keyPath : "", "/", names);
  ASCab current = cab;
  for (const CString& name : names) {
    const ASCabValueType kind = ASCabGetType(current, name.c_str());
    if (kind == kASValueCabinet) {
      current = ASCabGetCab(current, name.c_str());
      continue;
    }
    // Only a missing or null entry makes way for a new cabinet.
    if (!create || (kind != kASValueUnknown && kind != kASValueNull)) return nullptr;
    CabinetOwner made(ASCabNew());
    if (!made) return nullptr;
    // The new cabinet joins its parent before the walk goes on, so the tree owns each level. If a
    // later step fails, the levels already made stay in place.
    ASCabPutCab(current, name.c_str(), made.get());
    current = made.release();
  }
  return current;
}

bool CabMergeAtPath(ASCab cab, const char* keyPath, ASConstCab source, bool create) {
  // With create set, missing levels of the path are added before the merge; without it, a missing
  // level ends the call with nothing merged.
  ASCab target = CabFindPath(cab, keyPath, create);
  if (target == nullptr) return false;
  ASCabMunge(target, source, kASMungeCopy);
  return true;
}

ASCab CabLoadFromFileA(const char* path) {
  CString problem;
  return CabLoadFromFileA(path, problem);
}

ASCab CabLoadFromFileA(const char* path, CString& problem) {
  problem.clear();
  if (path == nullptr || *path == '\0') {
    problem = "does not exist";
    return nullptr;
  }
  // The check runs before the host opens the path, so a pipe or device never reaches the host's
  // open and the caller gets a precise reason.
  if (!IsRegularFileToRead(path, problem)) return nullptr;
  try {
    const PathNameOwner name(
        ASFileSysCreatePathName(ASGetDefaultFileSys(), ASAtomFromString("Cstring"), path, nullptr));
    ASCab cab = LoadFrom(name.get());
    if (cab == nullptr) problem = "cannot be opened";
    return cab;
  } catch (const HostError& e) {
    // An error that this call throws again passes to the caller, and only the others are turned
    // into a problem text and a null result.
    RethrowIfFatal(e);
    problem = "cannot be read: " + HostErrorText(e);
    return nullptr;
  }
}

ASCab CabLoadFromFile(const CStringW& path) {
  CString problem;
  // The check needs a UTF-8 path for the system call, while the host path below is made from the
  // wide text. The reason for a refusal is dropped, as this version has no way to report it.
  if (!IsRegularFileToRead(qs::platform::Utf16ToUtf8(path).c_str(), problem)) return nullptr;
  try {
    const PathNameOwner name(AcquireHostPath(path));
    return name ? LoadFrom(name.get()) : nullptr;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return nullptr;
  }
}

bool CabSaveToFileA(const char* path, ASConstCab cab) {
  // A null path is passed on as an empty one, so both save functions share the same error
  // handling.
  return CabSaveToFile(path != nullptr ? qs::platform::Utf8ToUtf16(path) : CStringW(), cab);
}

bool CabSaveToFile(const CStringW& path, ASConstCab cab) {
  try {
    const PathNameOwner name(AcquireHostPath(path));
    return name && SaveTo(name.get(), cab);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

ASCab CabReadFromCosStream(CosObj stream) {
  try {
    // The stream is opened filtered, so the cabinet reader gets the decoded data and not the
    // compressed bytes.
    StreamOwner data(CosStreamOpenStm(stream, cosOpenFiltered));
    if (!data) return nullptr;
    CabinetOwner cab(ASCabReadFromStream(data.get()));
    data.reset();
    return cab.release();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return nullptr;
  }
}

// Goes through a temporary file because the new Cos stream is filled from a readable stream: the
// cabinet is written, the file closed and reopened, and its contents copied into the document. A
// step that fails along the way leaves the result a null object.
CosObj CabWriteToCosStream(CosDoc doc, ASConstCab cab) {
  PathNameOwner temp;
  bool remove = false;
  try {
    temp.reset(ASFileSysGetTempPathName(ASGetDefaultFileSys(), nullptr));
    if (!temp) return CosNewNull();
    // From here on there is a path to clean up; the handler tests this flag because an error may
    // also come from getting the path.
    remove = true;
    CosObj result = CosNewNull();
    {
      FileOwner file = OpenFile(temp.get(), kASFileModeRead | kASFileModeWrite | kASFileModeCreate);
      if (file) {
        StreamOwner out(ASFileStmWrOpen(file.get(), 0));
        if (out) {
          ASCabWriteToStream(cab, out.get());
          out.reset();
          // Reopening makes sense only after a successful close, since the host puts the written
          // file in place at that point.
          if (CloseFile(file)) {
            FileOwner back = OpenFile(temp.get(), kASFileModeRead);
            if (back) {
              StreamOwner in(ASFileStmRdOpen(back.get(), 0));
              if (in)
                result =
                    CosNewStream(doc, true, in.get(), 0, false, CosNewNull(), CosNewNull(), -1);
            }
          }
        }
      }
    }
    // The inner block has ended, so the streams and files on this path are closed before it is
    // removed.
    ASFileSysRemoveFile(ASGetDefaultFileSys(), temp.get());
    return result;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    if (remove) ASFileSysRemoveFile(ASGetDefaultFileSys(), temp.get());
    return CosNewNull();
  }
}
