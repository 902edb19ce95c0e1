/*
 * Reads "key=value" lines into a string map and looks texts up with a default for missing keys.
 * The message functions do the same on one shared map, which must be filled by LoadMessageFile or
 * SetMessageText before LookupText can find anything in it. A later entry replaces an earlier one
 * with the same key, within a file and across files.
 */
#include <common/KeyValueFile.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The C run time's white space: blank, tab, LF, VT, FF and CR.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// One line of the file, its line end included; an entry goes into `entries`.
void TakeLine(std::string_view line, CMapStringToString& entries) {
  while (!line.empty() && IsSpace(line.front())) line.remove_prefix(1);
  if (line.empty() || line.front() == '#') return;
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos || equals == 0) return;
  // "  Title = a=b \r\n" gives the key "Title" and the value " a=b": the first = splits, the line
  // end and trailing blanks go, but blanks after the = stay.
  entries[CString(TrimRight(line.substr(0, equals)))] = CString(TrimRight(line.substr(equals + 1)));
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool LoadKeyValueFile(CMapStringToString& map, const CString& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;

  // Entries are gathered first, so that a file that fails part way leaves the map as it was.
  CMapStringToString entries;
  char* buffer = nullptr;
  size_t capacity = 0;
  // getline reuses and grows one buffer, and answers the end of the file and a read error alike
  // with -1; ferror below tells them apart.
  for (ssize_t length; (length = getline(&buffer, &capacity, file.get())) >= 0;) {
    TakeLine(std::string_view(buffer, static_cast<size_t>(length)), entries);
  }
  std::free(buffer);
  if (std::ferror(file.get())) return false;

  for (auto& [key, value] : entries) map[key] = std::move(value);
  return true;
}

CMapStringToString& MessageTextMap() {
  // Made on the first call, so it is ready even for code that runs during static initialization.
  static CMapStringToString map;
  return map;
}

bool LoadMessageFile(const CString& path) { return LoadKeyValueFile(MessageTextMap(), path); }

void SetMapText(CMapStringToString& map, const CString& key, const char* text) {
  // A string must not be built from a null pointer, so null is stored as empty text, and the key
  // then counts as present.
  map[key] = text ? text : "";
}
void SetMapText(CMapStringToString& map, const CString& key, const CString& text) {
  map[key] = text;
}
void SetMessageText(const CString& key, const char* text) {
  SetMapText(MessageTextMap(), key, text);
}
void SetMessageText(const CString& key, const CString& text) {
  SetMapText(MessageTextMap(), key, text);
}

CString LookupMapText(const CMapStringToString& map, const CString& key,
                      const CString& defaultText) {
  auto it = map.find(key);
  // An entry with empty text is returned as it is, not replaced by the default.
  return it == map.end() ? defaultText : it->second;
}

CString LookupText(const CString& key, const CString& defaultText) {
  return LookupMapText(MessageTextMap(), key, defaultText);
}

bool MapHasText(const CMapStringToString& map, const CString& key) { return map.count(key) != 0; }
bool HasMessageText(const CString& key) { return MapHasText(MessageTextMap(), key); }
