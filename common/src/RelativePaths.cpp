/*
 * Joins, relativizes and splits Windows-style paths purely as text, accepting both slash kinds,
 * with no visible file system access. The templates in the unnamed namespace hold the logic once,
 * and the exported wide and narrow functions instantiate them. Two routes exist: one cuts a whole
 * path into names and rejoins them, the other first splits off drive, folder, name and extension
 * and then compares folder components. Names are compared exactly, so a difference in case ends
 * the shared prefix.
 */
#include <common/RelativePaths.h>

#include <common/Filename.h>
#include <common/RegexUtils.h>

#include <string_view>
#include <type_traits>
#include <vector>

namespace {

template <class Char>
bool IsSeparator(Char c) {
  return c == Char('\\') || c == Char('/');
}

// The string type selects the helper at compile time, so the templates below can stay unaware of
// the narrow and wide variants.
template <class Str>
typename Str::value_type SeparatorFor(const Str& path) {
  if constexpr (std::is_same_v<Str, CString>) {
    return PreferredSeparatorA(path);
  } else {
    return PreferredSeparator(path);
  }
}

// The non-empty names between separators, the last one included.
template <class Str>
std::vector<Str> Names(const Str& path) {
  std::vector<Str> names;
  Str piece;
  for (auto c : path) {
    if (IsSeparator(c)) {
      if (!piece.empty()) names.push_back(piece);
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  if (!piece.empty()) names.push_back(piece);
  return names;
}

// The root a path begins with: "\\" or "//" (a network path), a single "\" or "/", or none.
template <class Str>
Str RootOf(const Str& path) {
  // The third character must not be a separator, so three or more in a row count as a single root.
  // The two must also be identical: "\/" gives a one-character root.
  if (path.size() >= 2 && IsSeparator(path[0]) && path[1] == path[0] &&
      (path.size() == 2 || !IsSeparator(path[2])))
    return path.substr(0, 2);
  if (!path.empty() && IsSeparator(path[0])) return Str(1, path[0]);
  return Str();
}

template <class Str>
Str Join(const std::vector<Str>& names, size_t from, typename Str::value_type separator) {
  Str out;
  for (size_t i = from; i < names.size(); ++i) {
    if (!out.empty()) out.push_back(separator);
    out += names[i];
  }
  return out;
}

template <class Str>
Str& Resolve(const Str& relative, Str& result, const Str& base) {
  using Char = typename Str::value_type;
  std::vector<Str> names = Names(base);
  for (const Str& name : Names(relative)) {
    if (name == Str(2, Char('.'))) {
      // Surplus ".." steps are ignored once no names remain.
      if (!names.empty()) names.pop_back();
    } else {
      names.push_back(name);
    }
  }
  const Str& styled = base.empty() ? relative : base;
  // Names dropped the leading separators of base, so its root has to be put back here.
  result = RootOf(base) + Join(names, 0, SeparatorFor(styled));
  return result;
}

template <class Str>
size_t SharedCount(const std::vector<Str>& a, const std::vector<Str>& b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

template <class Str>
Str& RelativeByNames(const Str& target, Str& result, const Str& base) {
  using Char = typename Str::value_type;
  const std::vector<Str> targetNames = Names(target);
  const std::vector<Str> baseNames = Names(base);
  const size_t shared = SharedCount(targetNames, baseNames);
  const Char separator = SeparatorFor(base.empty() ? target : base);
  // The subtraction cannot wrap, since shared never exceeds either list's size.
  std::vector<Str> steps(baseNames.size() - shared, Str(2, Char('.')));
  steps.insert(steps.end(), targetNames.begin() + static_cast<std::ptrdiff_t>(shared),
               targetNames.end());
  result = Join(steps, 0, separator);
  return result;
}

template <class Str>
void Split(const Str& path, Str& drive, Str& folder, Str& name, Str& extension) {
  using Char = typename Str::value_type;
  size_t start = 0;
  drive.clear();
  if (path.size() >= 2 && path[1] == Char(':')) {
    drive = path.substr(0, 2);
    start = 2;
  }
  size_t nameStart = start;
  for (size_t i = start; i < path.size(); ++i)
    if (IsSeparator(path[i])) nameStart = i + 1;
  folder = path.substr(start, nameStart - start);
  const Str rest = path.substr(nameStart);
  // Searching after the last separator keeps dots in folder names out of the extension. A name
  // such as ".profile" becomes all extension with an empty name.
  const size_t dot = rest.rfind(Char('.'));
  name = dot == Str::npos ? rest : rest.substr(0, dot);
  extension = dot == Str::npos ? Str() : rest.substr(dot);
}

template <class Str, class Array>
int SplitComponents(const Str& folder, Array& components) {
  components.clear();
  Str piece;
  for (auto c : folder) {
    if (IsSeparator(c)) {
      if (!piece.empty()) components.push_back(piece);
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  return static_cast<int>(components.size());
}

template <class Str, class Array>
bool Relative(const Str& target, const Str& base, Str& result) {
  using Char = typename Str::value_type;
  Str baseDrive, baseFolder, unusedName, unusedExtension;
  Split(base, baseDrive, baseFolder, unusedName, unusedExtension);
  Str drive, folder, name, extension;
  Split(target, drive, folder, name, extension);
  // No relative path can cross drives, so target is returned unchanged and still counts as
  // success.
  if (drive != baseDrive) {
    result = target;
    return true;
  }
  Array baseNames, targetNames;
  SplitComponents(baseFolder, baseNames);
  SplitComponents(folder, targetNames);
  const size_t shared = SharedCount(baseNames, targetNames);
  const Char separator = SeparatorFor(base.empty() ? target : base);
  result.clear();
  for (size_t i = shared; i < baseNames.size(); ++i) {
    result += Str(2, Char('.'));
    result.push_back(separator);
  }
  for (size_t i = shared; i < targetNames.size(); ++i) {
    result += targetNames[i];
    result.push_back(separator);
  }
  result += name + extension;
  return true;
}

template <class Str>
bool Head(const Str& path, Str& result) {
  using Char = typename Str::value_type;
  static constexpr char kHeadChars[] = "\\/:?*\"<>|";
  result.clear();
  for (size_t i = path.size(); i-- > 0;) {
    const Char c = path[i];
    // The range test must precede the narrowing cast: U+015C would otherwise be cut to 0x5C and
    // pass for a backslash.
    if (c > 0x7F ||
        std::string_view(kHeadChars).find(static_cast<char>(c)) == std::string_view::npos)
      continue;
    if (i == 0) return false;
    result = path.substr(0, i + 1);
    return true;
  }
  return false;
}

}  // namespace

CStringW& ResolveRelativePath(const CStringW& relative, CStringW& result, const CStringW& base) {
  return Resolve(relative, result, base);
}

CString& ResolveRelativePathA(const CString& relative, CString& result, const CString& base) {
  return Resolve(relative, result, base);
}

CStringW& MakeRelativePathByComponents(const CStringW& target, CStringW& result,
                                       const CStringW& base) {
  return RelativeByNames(target, result, base);
}

CString& MakeRelativePathByComponentsA(const CString& target, CString& result,
                                       const CString& base) {
  return RelativeByNames(target, result, base);
}

bool MakeRelativePath(const CStringW& target, const CStringW& base, CStringW& result) {
  // The array type appears in no parameter of Relative, so it cannot be deduced and must be
  // spelled out.
  return Relative<CStringW, CStringArrayW>(target, base, result);
}

bool MakeRelativePathA(const CString& target, const CString& base, CString& result) {
  return Relative<CString, CStringArray>(target, base, result);
}

int SplitFolderComponents(const CStringW& folder, CStringArrayW& components) {
  return SplitComponents(folder, components);
}

int SplitFolderComponentsA(const CString& folder, CStringArray& components) {
  return SplitComponents(folder, components);
}

bool SplitPath(const CStringW& path, CStringW& drive, CStringW& folder, CStringW& name,
               CStringW& extension) {
  Split(path, drive, folder, name, extension);
  return true;
}

bool SplitPathA(const CString& path, CString& drive, CString& folder, CString& name,
                CString& extension) {
  Split(path, drive, folder, name, extension);
  return true;
}

bool GetPathHead(const CStringW& path, CStringW& result) { return Head(path, result); }

bool GetPathHeadA(const CString& path, CString& result) { return Head(path, result); }

bool ExtractFileNameRawA(const CString& path, CString& result, bool withExtension) {
  CString drive, folder, name, extension;
  Split(path, drive, folder, name, extension);
  // The extension already carries its dot, so plain concatenation restores the full file name.
  result = withExtension ? name + extension : name;
  return true;
}

bool ExtractFileNameA(const CString& path, CString& result, bool withExtension) {
  return ExtractFileNameRawA(path, result, withExtension);
}

bool DIPathToWindowsPath(const CStringW& path, CStringW& result) {
  result = path;
  if (path.empty()) return false;
  // Turns a leading "/c/" into "c:/". This has to run before the loop below, because the pattern
  // looks for forward slashes; "/c/foo" thus ends as "c:\foo".
  if (path[0] == u'/') RegexReplaceFirstW(u"^/(\\w)/", u"\\1:/", 0, path, result);
  CStringW out;
  out.reserve(result.size());
  for (size_t i = 0; i < result.size(); ++i) {
    if (result[i] == u'\\' && i + 1 < result.size() && result[i + 1] == u'\\') {
      ++i;  // the pair is dropped
      continue;
    }
    out.push_back(result[i] == u'/' ? u'\\' : result[i]);
  }
  result = out;
  return true;
}
