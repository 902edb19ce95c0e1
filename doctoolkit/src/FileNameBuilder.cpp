// The output file name builder, its placeholders and the output path.
#include <doctoolkit/FileNameBuilder.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include <common/FileOps.h>
#include <common/Filename.h>
#include <common/RegularExpression.h>
#include <common/StringUtils.h>
#include <common/SystemFolders.h>
#include <common/UniqueNames.h>
#include <doctoolkit/DocumentText.h>
#include <platform/Unicode.h>

namespace {

constexpr const char* kEmptyNameMessage =
    "Filename is empty. Please verify settings and input document content.";
constexpr const char* kLockedMessage =
    "File is locked. Please verify that input document is not open by other application.";

CString Trimmed(const CString& text) {
  const char* blanks = " \t\r\n\f\v";
  const size_t first = text.find_first_not_of(blanks);
  if (first == CString::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The document of one build: the caller's, or the input file opened on first need and kept
// for the later parts (and nested builds) until the build ends.
class NameSource {
 public:
  NameSource(const CString& path, CAcrobatDoc* given) : m_path(path), m_given(given) {}

  // The document, opening the input when needed; null when it cannot be opened (the next
  // call tries again).
  CAcrobatDoc* Get() {
    if (m_given != nullptr) return m_given;
    if (m_owned == nullptr) m_owned = std::make_unique<CAcrobatDoc>(false);
    if (m_owned->HostDoc == nullptr && !m_owned->Open(m_path)) return nullptr;
    return m_owned.get();
  }
  // The document when one is open already; else null.
  CAcrobatDoc* Current() const {
    if (m_given != nullptr) return m_given;
    return m_owned != nullptr && m_owned->HostDoc != nullptr ? m_owned.get() : nullptr;
  }

 private:
  CString m_path;
  CAcrobatDoc* m_given;
  std::unique_ptr<CAcrobatDoc> m_owned;
};

bool OnPage(CAcrobatDoc& doc, ASInt32 page) { return page >= 0 && page < doc.GetPageCount(); }

// The first text the part's query finds on its page, trimmed; empty when none.
CString SearchPartText(CAcrobatDoc& doc, const CFileNamePart& part) {
  if (!OnPage(doc, part.PageNumber)) return {};
  const CPageTextQuery& query = part.SearchQuery;
  std::vector<CFindTextEntry> found;
  const CString pattern = qs::platform::Utf16ToUtf8(query.Pattern);
  FindTextOnPages(doc, part.PageNumber, part.PageNumber,
                  query.UseAreaFilter ? &query.Area : nullptr, query.MatchCase, query.WholeWords,
                  true, pattern.c_str(), found);
  return found.empty() ? CString() : Trimmed(found.front().FoundText);
}

CString NumberText(int index, const CFileNamePart& part) {
  // Wrapping arithmetic: a stored increment may be anything.
  const auto n = static_cast<ASInt32>(static_cast<std::uint32_t>(index) *
                                          static_cast<std::uint32_t>(part.IncrementBy) +
                                      static_cast<std::uint32_t>(part.StartingNumber));
  CString text = part.NumPadWithZeroes < 1
                     ? FormatText("%d", n)
                     : FormatText("%0*d", std::min<int>(part.NumPadWithZeroes, 40), n);
  if (part.AddSpaceInFront) text.insert(text.begin(), ' ');
  return text;
}

CString LetterText(int index) {
  if (index < 0) return {};
  return CString(static_cast<size_t>(index / 26) + 1, static_cast<char>('A' + index % 26));
}

// Replaces the first match of the part's pattern in the name through the lookup table.
void ApplyLookupTable(const CFileNamePart& part, CString& name) {
  CRegularExpression expression;
  if (!expression.CompileNoCaseW(part.SearchQuery.Pattern)) return;
  CStringW text = qs::platform::Utf8ToUtf16(name);
  int start = -1;
  int length = 0;
  CStringW match;
  if (!expression.FindMatchW(text, 0, 0, start, length, match)) return;
  const auto entry = part.LookupTable.find(match);
  if (entry != part.LookupTable.end()) {
    text.replace(static_cast<size_t>(start), static_cast<size_t>(length), entry->second);
  } else if (part.ReplaceMissingValues) {
    text.replace(static_cast<size_t>(start), static_cast<size_t>(length), part.MissingValuesText);
  } else {
    return;
  }
  name = qs::platform::Utf16ToUtf8(text);
}

void BuildName(int index, const CString& inputPath, const std::vector<CFileNamePart>& parts,
               CString& name, CString& message, NameSource& source) {
  name.clear();
  for (const CFileNamePart& part : parts) {
    CString t;
    switch (part.FileConstructionMode) {
      case kNameNumber:
        t = NumberText(index, part);
        break;
      case kNameLetter:
        t = LetterText(index);
        break;
      case kNamePageLabel:
        if (CAcrobatDoc* doc = source.Get()) {
          CStringW label;
          if (doc->GetPageLabel(0, label)) t = qs::platform::Utf16ToUtf8(label);
        }
        break;
      case kNamePageAreaText:
        if (CAcrobatDoc* doc = source.Get(); doc != nullptr && OnPage(*doc, part.PageNumber)) {
          if (!GetPageText(*doc, part.PageNumber, part.PageRect, t, true)) {
            t = FormatText("%d", index + 1);
          }
          t = Trimmed(t);
        }
        break;
      case kNameSearchText:
      case kNameRule:
        if (CAcrobatDoc* doc = source.Get()) t = SearchPartText(*doc, part);
        if (part.FileConstructionMode == kNameRule) {
          if (!t.empty() && !part.Children.empty()) {
            BuildName(index, inputPath, part.Children, t, message, source);
          } else {
            t.clear();
          }
        }
        break;
      case kNameCustomText:
        if (part.CustomText.find('<') != CString::npos) source.Get();
        ExpandNamePlaceholders(source.Current(), part.CustomText, t);
        break;
      case kNameOriginalName:
        t = GetFileBaseNameA(inputPath);
        break;
      case kNameLookupTable:
        ApplyLookupTable(part, name);
        break;
      default:  // the page range is added by the job that knows it
        break;
    }
    name += t;
  }
}

}  // namespace

bool BuildOutputFileName(int index, const CString& inputPath,
                         const std::vector<CFileNamePart>& parts, CString& name, CString& message,
                         CAcrobatDoc* doc) {
  NameSource source(inputPath, doc);
  BuildName(index, inputPath, parts, name, message, source);
  return !name.empty();
}

CString ExpandNamePlaceholder(CAcrobatDoc* doc, const CString& placeholder) {
  CString key = placeholder;
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  CString value;
  if (doc != nullptr) {
    if (key == "<title>") return doc->GetInfoString("Title", value) ? value : CString();
    if (key == "<subject>") return doc->GetInfoString("Subject", value) ? value : CString();
    if (key == "<author>") return doc->GetInfoString("Author", value) ? value : CString();
    if (key == "<pagecount>") return FormatText("%d", doc->GetPageCount());
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  const bool haveTime = localtime_r(&now, &local) != nullptr;
  if (key == "<year>") return FormatText("%d", haveTime ? local.tm_year + 1900 : 0);
  if (key == "<month>") return FormatText("%02d", haveTime ? local.tm_mon + 1 : 0);
  if (key == "<day>") return FormatText("%02d", haveTime ? local.tm_mday : 0);
  if (key == "<hour>") return FormatText("%02d", haveTime ? local.tm_hour : -1);
  if (key == "<minute>") return FormatText("%02d", haveTime ? local.tm_min : -1);
  if (key == "<second>") return FormatText("%02d", haveTime ? local.tm_sec : -1);
  if (key == "<user>") return GetCurrentUserName();
  if (key == "<computer>") return GetLocalComputerName();
  return {};
}

void ExpandNamePlaceholders(CAcrobatDoc* doc, const CString& text, CString& out) {
  out = text;
  if (doc == nullptr) return;
  CRegularExpression expression;
  CStringArray placeholders;
  if (!expression.CompileNoCase("<[a-z]+>") || !expression.FindAllText(text, placeholders)) return;
  for (const CString& placeholder : placeholders) {
    const CString value = ExpandNamePlaceholder(doc, placeholder);
    for (size_t pos = out.find(placeholder); pos != CString::npos;
         pos = out.find(placeholder, pos + value.size())) {
      out.replace(pos, placeholder.size(), value);
    }
  }
}

bool NameFileFromParts(int index, const CString& inputPath, const std::vector<CFileNamePart>& parts,
                       bool rename, CString& newPath, CString& message, CAcrobatDoc* doc,
                       bool unique) {
  newPath.clear();
  message.clear();
  CString name;
  BuildOutputFileName(index, inputPath, parts, name, message, doc);
  // Separators become "_" here too, so that no part or placeholder value reaches another
  // folder.
  MakeValidFileNameA(name);
  if (Trimmed(name).empty()) {
    // An empty name would name the folder itself (or a hidden ".pdf"): never an output.
    message = kEmptyNameMessage;
    return false;
  }

  const CString extension = GetFileExtensionA(inputPath);
  CString fileName = name;
  if (!extension.empty()) fileName += "." + extension;
  // "." and ".." name folders, not files.
  if (fileName.find_first_not_of('.') == CString::npos)
    std::replace(fileName.begin(), fileName.end(), '.', '_');

  // The input's folder (none for a bare name: the output goes beside it, never to the root).
  const size_t lastSeparator = inputPath.find_last_of("/\\");
  CString folder =
      lastSeparator == CString::npos ? CString() : inputPath.substr(0, lastSeparator + 1);
  // A network path keeps its leading pair; doubled separators after it collapse.
  CString prefix;
  if (IsUncPathA(folder)) {
    prefix = folder.substr(0, 2);
    folder.erase(0, 2);
  }
  newPath = folder + fileName;
  CollapseDoubledSeparatorsA(newPath);
  newPath.insert(0, prefix);
  if (unique) MakeUniqueFileNameA(newPath);

  if (rename && doc == nullptr) {
    int error = 0;
    if (!MoveFileLongPathA(inputPath, newPath, error)) {
      newPath.clear();
      message = kLockedMessage;
      return false;
    }
  }
  return true;
}
