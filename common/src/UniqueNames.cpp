/*
 * Finds names that are not taken yet, on disk or in a set of names, by trying numbered variants
 * until one is free. The MakeUnique functions for paths just ask whether a name exists, while the
 * CreateUnique functions claim it by creating the file. The set functions compare without regard
 * to case: the set maps a lower-case key to the name as it was given out, and each name handed out
 * is entered at once.
 */
#include <common/UniqueNames.h>

#include <common/FileOps.h>
#include <common/Filename.h>
#include <fcntl.h>
#include <platform/Unicode.h>
#include <unicode/uchar.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "FileSystem.h"

namespace {

using qs::platform::Utf8ToUtf16;

// The length in UTF-16 units to which MakeUniqueNameInSet cuts a key before comparing; a suffix is
// added after the cut.
constexpr size_t kKeyLimit = 240;
constexpr const char* kTestFileName = "__testfile.txt";

CStringW Lower(const CStringW& text) {
  CStringW out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // A pair is joined before lowering, because letters outside the Basic Multilingual Plane have
    // cases too: U+10400 becomes U+10428. The increment skips the low half.
    if (qs::platform::IsSurrogatePairAt(text, i)) {
      cp = qs::platform::CombineSurrogates(cp, text[++i]);
    }
    qs::platform::AppendUtf16(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(cp))));
  }
  return out;
}

CStringW Suffix(unsigned n) { return u" (" + Utf8ToUtf16(std::to_string(n)) + u")"; }

// The insert goes before the extension of the last name; a name without one gets it appended.
CStringW WithInsertBeforeFileExtension(const CStringW& path, const CStringW& insert) {
  // A dot before the last separator belongs to a folder: "dir.d/readme" with " (1)" gives
  // "dir.d/readme (1)", while "a/b.txt" gives "a/b (1).txt".
  const size_t dot = path.rfind(u'.');
  const size_t sep = path.find_last_of(u"\\/");
  if (dot == CStringW::npos || (sep != CStringW::npos && dot < sep)) return path + insert;
  CStringW out = path;
  out.insert(dot, insert);
  return out;
}

// Nothing is created here, so the name is known to be free just at the moment of the check. A free
// path is left as it is.
template <class Str, class Exists>
void MakeUnique(Str& path, bool parens, Exists exists) {
  if (!exists(path)) return;
  for (unsigned n = 1;; ++n) {
    Str candidate = qs::fs::UniqueCandidate(path, n, parens);
    if (!exists(candidate)) {
      path = candidate;
      return;
    }
  }
}

// Creates the first free candidate exclusively; 0 or an errno value.
template <class Str, class Native>
int CreateExclusively(Str& path, bool parens, Native native) {
  // Number 0 stands for the path as given, so it is tried unchanged before any numbered variant.
  for (unsigned n = 0;; ++n) {
    Str candidate = n == 0 ? path : qs::fs::UniqueCandidate(path, n, parens);
    // With O_EXCL the check and the creation are one step, so two callers cannot both get the same
    // name.
    const int fd = open(native(candidate).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      path = candidate;
      return 0;
    }
    // Only a taken name is worth another number; any other error would come back for the next
    // candidate as well. The path is then left unchanged.
    if (errno != EEXIST) return errno;
  }
}

template <class Str, class Exists>
bool MakeUniqueFolder(Str& path, Exists exists) {
  using Char = typename Str::value_type;
  if (path.empty()) return false;
  Char separator = 0;
  // The separator is taken off so that the number joins the folder's name, and put back at the
  // end: a taken "dir/" becomes "dir_1/". A path without one gets the preferred separator, so the
  // result ends in a separator either way.
  if (path.back() == Char('\\') || path.back() == Char('/')) {
    separator = path.back();
    path.pop_back();
  }
  if (separator == 0) {
    if constexpr (sizeof(Char) == 1) {
      separator = PreferredSeparatorA(path);
    } else {
      separator = PreferredSeparator(path);
    }
  }
  if (exists(path)) {
    for (unsigned n = 1;; ++n) {
      Str candidate = path;
      candidate += Char('_');
      for (char d : std::to_string(n)) candidate += Char(d);
      if (!exists(candidate)) {
        path = candidate;
        break;
      }
    }
  }
  path += separator;
  return true;
}

}  // namespace

bool MakeUniqueFileNameA(CString& path) {
  MakeUnique(path, false, [](const CString& p) { return FileExistsA(p); });
  return true;
}

bool MakeUniqueFileName(CStringW& path) {
  MakeUnique(path, false, [](const CStringW& p) { return FileExists(p); });
  return true;
}

bool MakeUniqueFileNameParensA(CString& path) {
  MakeUnique(path, true, [](const CString& p) { return FileExistsA(p); });
  return true;
}

bool MakeUniqueFileNameParens(CStringW& path) {
  MakeUnique(path, true, [](const CStringW& p) { return FileExists(p); });
  return true;
}

bool MakeUniqueFolderNameA(CString& path) {
  return MakeUniqueFolder(path, [](const CString& p) { return qs::fs::Exists(NativePathA(p)); });
}

bool MakeUniqueFolderName(CStringW& path) {
  return MakeUniqueFolder(path, [](const CStringW& p) { return qs::fs::IsFolder(NativePath(p)); });
}

// On success the file exists, empty and closed, and path holds the name it got. An empty path is
// refused.
bool CreateUniqueFileA(CString& path, bool parens) {
  return !path.empty() &&
         CreateExclusively(path, parens, [](const CString& p) { return NativePathA(p); }) == 0;
}

bool CreateUniqueFile(CStringW& path, bool parens) {
  return !path.empty() &&
         CreateExclusively(path, parens, [](const CStringW& p) { return NativePath(p); }) == 0;
}

// "Report" followed by "REPORT" gives "Report" and "REPORT (1)", under the keys "report" and
// "report (1)". Two long names that agree in their first 240 lower-case units count as the same
// name; the result keeps its full length.
CStringW MakeUniqueNameInSet(CNameSet& set, const CStringW& name) {
  CStringW key = Lower(name);
  if (key.size() > kKeyLimit) {
    size_t cut = kKeyLimit;
    // Cutting after a high surrogate would leave half a character at the end of the key, so the
    // cut moves one unit back.
    if (qs::platform::IsHighSurrogate(key[cut - 1])) --cut;
    key.resize(cut);
  }
  CStringW result = name;
  if (set.count(key) != 0) {
    for (unsigned n = 1;; ++n) {
      const CStringW suffix = Suffix(n);
      if (!IsNameInSet(set, key + suffix)) {
        key += suffix;
        result += suffix;
        break;
      }
    }
  }
  set[key] = result;
  return result;
}

CStringW MakeUniqueNameInSetA(CNameSet& set, const CString& name) {
  return MakeUniqueNameInSet(set, Utf8ToUtf16(name));
}

CStringW MakeUniqueFileNameInSet(CNameSet& set, const CStringW& name, bool skipDisk) {
  CStringW result = name;
  // The disk is asked first because it may change the name, and the key has to be made from the
  // changed one.
  if (!skipDisk) MakeUniqueFileName(result);
  CStringW key = Lower(result);
  if (set.count(key) != 0) {
    for (unsigned n = 1;; ++n) {
      const CStringW suffix = Suffix(n);
      // The suffix goes before the extension in the key and in the result alike, so that both
      // describe the same file: "a.txt" becomes "a (1).txt".
      const CStringW candidateKey = WithInsertBeforeFileExtension(key, suffix);
      if (!IsNameInSet(set, candidateKey)) {
        key = candidateKey;
        result = WithInsertBeforeFileExtension(result, suffix);
        break;
      }
    }
  }
  set[key] = result;
  return result;
}

CStringW MakeUniqueFileNameInSetA(CNameSet& set, const CString& name, bool skipDisk) {
  return MakeUniqueFileNameInSet(set, Utf8ToUtf16(name), skipDisk);
}

bool IsNameInSet(const CNameSet& set, const CStringW& name) { return set.count(Lower(name)) != 0; }

// Takes the name that was handed out, suffix included, not the one first asked for. Returns false
// if it was not in the set.
bool RemoveNameFromSet(CNameSet& set, const CStringW& name) { return set.erase(Lower(name)) != 0; }

void CopyNameMap(CNameSet& destination, const CNameSet& source) { destination = source; }

// Separators are not looked at, so the text should be a bare file name; in a path, a dot in a
// folder name could be taken for the extension.
void InsertBeforeExtension(CStringW& text, const CStringW& insert) {
  if (insert.empty()) return;
  const size_t dot = text.rfind(u'.');
  if (dot == CStringW::npos) {
    text += insert;
  } else {
    text.insert(dot, insert);
  }
}

// Tries a real file instead of reading permission bits, which say nothing of a read-only file
// system.
bool IsFolderWritable(const CStringW& folder) {
  CString path = NativePath(folder);
  if (path.empty()) return false;
  if (path.back() != '/') path += '/';
  path += kTestFileName;
  // If the test name is taken, a numbered one is used and an existing file stays untouched. The
  // path then holds the name created, which is the one to delete.
  if (CreateExclusively(path, false, [](const CString& p) { return p; }) != 0) return false;
  // The test file must go again: a folder that keeps it is not reported writable.
  return unlink(path.c_str()) == 0 && !qs::fs::Exists(path);
}
