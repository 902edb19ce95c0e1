/*
 * Collects the paths of folder entries that match a file mask and appends them to narrow or wide
 * lists. The folder text is first trimmed and given a closing "/", then Lister reads the folder
 * through VisibleEntries and hands matching paths to a callback. Matching compares case-folded
 * code points, so letter case plays no part. The mask-based functions skip paths the list already
 * holds, while ListSubfolders appends without that test. A null or unusable folder leaves the list
 * as it was.
 */
#include <common/FolderList.h>

#include <common/FileOps.h>
#include <dirent.h>
#include <platform/Unicode.h>
#include <sys/stat.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

#include "FileSystem.h"

namespace {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

// Simple folding maps one code point to one, so "?" still stands for a single character.
// DecodeUtf8 moves pos forward, which is what ends the loop.
std::u32string Folded(const CString& text) {
  std::u32string out;
  for (size_t pos = 0; pos < text.size();) {
    const char32_t cp = qs::platform::DecodeUtf8(text, pos);
    out += static_cast<char32_t>(u_foldCase(static_cast<UChar32>(cp), U_FOLD_CASE_DEFAULT));
  }
  return out;
}

// Greedy matching with one fallback: on a mismatch the latest star takes in one more character and
// matching resumes behind it. With "*ab" and "aab", "b" fails against the second "a", the star
// then covers the first "a", and "ab" matches the rest.
bool Glob(std::u32string_view mask, std::u32string_view name) {
  size_t m = 0, n = 0, starMask = std::u32string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == U'?' || mask[m] == name[n])) {
      ++m, ++n;
    } else if (m < mask.size() && mask[m] == U'*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::u32string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == U'*') ++m;
  return m == mask.size();
}

// A name must survive the trip to UTF-16 and back unchanged, so that both narrow and wide lists
// can carry it exactly.
bool IsValidUtf8(const CString& name) { return Utf16ToUtf8(Utf8ToUtf16(name)) == name; }

struct Entry {
  CString name;
  bool folder = false;
};

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

// The visible entries of a folder in name order ignoring case (then by bytes).
std::vector<Entry> VisibleEntries(const CString& folder) {
  std::vector<Entry> entries;
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) return entries;
  while (dirent* d = readdir(dir.get())) {
    const CString name = d->d_name;
    // The dot test also drops "." and "..", without which recursion would climb to the parent.
    if (name.empty() || name[0] == '.' || !IsValidUtf8(name)) continue;
    struct stat st;
    // The name is appended directly, so folder must end in "/". stat follows links: a link to a
    // folder counts as a folder, and an entry whose stat fails stays listed as a non-folder.
    const bool folderEntry = stat((folder + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    entries.push_back({name, folderEntry});
  }
  std::vector<std::pair<std::u32string, Entry>> keyed;
  keyed.reserve(entries.size());
  for (Entry& e : entries) keyed.emplace_back(Folded(e.name), std::move(e));
  // Names that fold alike, such as "A.txt" and "a.txt", fall back to byte order, which keeps the
  // result independent of the order readdir gives.
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second.name < b.second.name;
  });
  entries.clear();
  for (auto& k : keyed) entries.push_back(std::move(k.second));
  return entries;
}

// The folder text as listed: trimmed of white space and ending in "/"; empty when it names no
// folder.
CString ListedFolder(const CString& folder) {
  size_t b = 0, e = folder.size();
  auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
  };
  while (b < e && space(folder[b])) ++b;
  while (e > b && space(folder[e - 1])) --e;
  CString text = folder.substr(b, e - b);
  if (text.empty() || !qs::fs::IsFolder(NativePathA(text))) return {};
  if (text.back() != '/') text += '/';
  return text;
}

class Lister {
 public:
  Lister(const CString& mask, bool recursive) : mask_(mask), recursive_(recursive) {}

  // Calls `add` with the full path of every matching entry of the folder text (see
  // ListedFolder) and, when recursive, of its sub-folders.
  template <class Add>
  void Run(const CString& folderText, Add&& add) {
    const CString native = NativePathA(folderText);
    struct stat st;
    // Device and inode identify a folder whatever path led to it. Recording them before descending
    // stops link cycles and lists a folder reached twice only under its first path.
    if (stat(native.c_str(), &st) != 0 || !visited_.insert({st.st_dev, st.st_ino}).second) return;
    const std::vector<Entry> entries = VisibleEntries(native);
    for (const Entry& e : entries) {
      if (MatchesFileMask(e.name, mask_)) add(folderText + e.name);
    }
    if (!recursive_) return;
    // Sub-folders are entered whether or not their names match the mask, after this folder's own
    // matches have been added.
    for (const Entry& e : entries) {
      if (e.folder) Run(folderText + e.name + "/", add);
    }
  }

 private:
  CString mask_;
  bool recursive_;
  std::set<std::pair<dev_t, ino_t>> visited_;
};

void ListNarrow(const char* folder, const CString& mask, CStringArray& list, bool recursive) {
  if (folder == nullptr) return;
  const CString text = ListedFolder(folder);
  if (text.empty()) return;
  // Seeding the guard with the present contents keeps repeated calls on one list from adding a
  // path twice.
  std::set<CString> guard(list.begin(), list.end());
  Lister(mask, recursive).Run(text, [&](const CString& path) {
    if (guard.insert(path).second) list.push_back(path);
  });
}

void ListWide(const char16_t* folder, const CString& mask, CStringArrayW& list, bool recursive) {
  if (folder == nullptr) return;
  const CString text = ListedFolder(Utf16ToUtf8(folder));
  if (text.empty()) return;
  std::set<CStringW> guard(list.begin(), list.end());
  Lister(mask, recursive).Run(text, [&](const CString& path) {
    CStringW wide = Utf8ToUtf16(path);
    if (guard.insert(wide).second) list.push_back(std::move(wide));
  });
}

}  // namespace

bool MatchesFileMask(const CString& name, const CString& mask) {
  const std::u32string m = Folded(mask), n = Folded(name);
  if (Glob(m, n)) return true;
  // A closing ".*" may also match nothing, so "report.*" accepts "report" and "*.*" accepts
  // "Makefile".
  return m.size() >= 2 && m.compare(m.size() - 2, 2, U".*") == 0 &&
         Glob(m.substr(0, m.size() - 2), n);
}

void ListFilesWithExtension(const char* folder, const char* extension, CStringArray& list,
                            bool recursive) {
  // The extension is given without its dot: "pdf" becomes "*.pdf".
  ListNarrow(folder, CString("*.") + (extension != nullptr ? extension : ""), list, recursive);
}

void ListFilesWithExtensionW(const char16_t* folder, const char16_t* extension, CStringArrayW& list,
                             bool recursive) {
  ListWide(folder, "*." + (extension != nullptr ? Utf16ToUtf8(extension) : CString()), list,
           recursive);
}

void ListFilesMatching(const char* folder, const char* mask, CStringArray& list, bool recursive) {
  if (mask == nullptr) return;
  ListNarrow(folder, mask, list, recursive);
}

void ListFilesMatchingW(const char16_t* folder, const char16_t* mask, CStringArrayW& list,
                        bool recursive) {
  if (mask == nullptr || mask[0] == 0) return;
  ListWide(folder, Utf16ToUtf8(mask), list, recursive);
}

void ListSubfolders(const char16_t* folder, CStringArrayW& list) {
  if (folder == nullptr) return;
  const CString text = ListedFolder(Utf16ToUtf8(folder));
  if (text.empty()) return;
  // The paths added have no closing "/", and only direct sub-folders are taken.
  for (const Entry& e : VisibleEntries(NativePathA(text))) {
    if (e.folder) list.push_back(Utf8ToUtf16(text + e.name));
  }
}
