// Checking one action of a document: the readable problems of a missing action, a
// destination that leads nowhere, a target file that is not there and a web address that is
// malformed or (on request) does not answer. Checking reads the document and, for a web
// address and only when asked, sends one request; it never performs the action.
#include <bookmarks/AcrobatAction.h>

#include <common/FileSpec.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostText.h>
#include <common/RegexUtils.h>
#include <common/StringUtils.h>
#include <common/TextEncoding.h>
#include <docmodel/CosStrings.h>
#include <host/HostError.h>
#include <platform/HttpProbe.h>
#include <platform/Unicode.h>

namespace {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

// The probe's time-outs when the caller names none.
constexpr int kConnectTimeoutMs = 10000;
constexpr int kTotalTimeoutMs = 30000;

bool IsType(CosObj obj, CosType type) { return CosObjGetType(obj) == type; }

bool IsBlank(char16_t unit) {
  return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n' || unit == u'\f' ||
         unit == u'\v';
}

CStringW Trimmed(const CStringW& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

CString StringBytes(CosObj string) {
  ASTArraySize length = 0;
  const char* bytes = CosStringValue(string, &length);
  return CString(bytes, static_cast<size_t>(length));
}

CStringW StringText(CosObj string) {
  const CString bytes = StringBytes(string);
  return PDTextToWide(bytes.data(), static_cast<ASInt32>(bytes.size()));
}

// The name of the named destination an action goes to, as text (control characters as
// blanks) and as the key bytes the action holds; false for an explicit destination.
bool ActionNamedDestination(PDAction action, CStringW& name, CString& key) {
  CosObj obj = PDActionGetCosObj(action);
  CosObj dest = IsType(obj, CosString) ? obj : CosNewNull();
  if (IsType(obj, CosDict)) dest = CosDictGet(obj, ASAtomFromString("D"));
  if (IsType(dest, CosName)) {
    key = ASAtomGetString(CosNameValue(dest));
    name = Utf8ToUtf16(key);
  } else if (IsType(dest, CosString)) {
    key = StringBytes(dest);
    name = StringText(dest);
  } else {
    return false;
  }
  for (char16_t& unit : name)
    if (unit < 0x20) unit = u' ';
  return true;
}

// True when the document's "Dests" name tree holds the name with a value: under the key
// bytes the action uses, as UTF-16BE with a byte-order mark, or in PDFDocEncoding.
bool NamedDestinationDefined(PDDoc doc, const CStringW& name, const CString& key) {
  if (doc == nullptr) return false;
  PDNameTree tree = PDDocGetNameTree(doc, ASAtomFromString("Dests"));
  if (!PDNameTreeIsValid(tree)) return false;
  const auto holds = [&](const char* bytes, ASInt32 length) {
    return bytes != nullptr && !IsType(PDNameTreeGet(tree, bytes, length), CosNull);
  };
  if (!key.empty() && holds(key.data(), static_cast<ASInt32>(key.size()))) return true;
  const std::string unicode = Utf16BEWithBOM(name);
  if (holds(unicode.data(), static_cast<ASInt32>(unicode.size()))) return true;
  ASInt32 length = 0;
  const HostMemory<char> encoded(ConvertToPDFDocEncoding(Utf16ToUtf8(name).c_str(), false, length));
  return encoded && holds(encoded.get(), length);
}

// True when the address names its scheme ("name:" with the letters, digits, "+", "-" and
// "." a scheme may hold, starting with a letter).
bool HasScheme(const CStringW& address) {
  for (size_t i = 0; i < address.size(); ++i) {
    const char16_t unit = address[i];
    const bool letter = (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
    if (unit == u':') return i > 0;
    if (letter) continue;
    if (i == 0) return false;
    if (!(unit >= u'0' && unit <= u'9') && unit != u'+' && unit != u'-' && unit != u'.')
      return false;
  }
  return false;
}

// The web address of a "URI" action; a relative address (one without a scheme, not blank) is
// put behind the document's base address (the catalog's "URI" dictionary's "Base"). False
// when "URI" is not a string.
bool ActionUri(PDAction action, PDDoc doc, CStringW& uri) {
  uri.clear();
  const CosObj entry = CosDictGet(PDActionGetCosObj(action), ASAtomFromString("URI"));
  if (!IsType(entry, CosString)) return false;
  uri = StringText(entry);
  const CStringW trimmed = Trimmed(uri);
  if (doc == nullptr || trimmed.empty() || HasScheme(trimmed)) return true;
  const CosObj catalog = CosDocGetRoot(PDDocGetCosDoc(doc));
  if (!IsType(catalog, CosDict)) return true;
  const CosObj uriDict = CosDictGet(catalog, ASAtomFromString("URI"));
  if (!IsType(uriDict, CosDict)) return true;
  const CosObj base = CosDictGet(uriDict, ASAtomFromString("Base"));
  if (IsType(base, CosString)) uri = StringText(base) + uri;
  return true;
}

// True when the file the specification names exists: one status query of the path,
// relative to the document's folder. A relative path of a document without a file names
// no folder to look in, so it is not there.
bool TargetFileExists(HostFileSpec spec, PDDoc doc) {
  CString diPath;
  if (!GetFileSpecDIPath(spec, diPath) || diPath.empty()) return false;
  const bool absolute = diPath[0] == '/';
  if (doc == nullptr) return false;
  if (!absolute && PDDocGetFile(doc) == nullptr) return false;
  return CanResolveFileSpec(spec, doc);
}

// The text of the target file shown in a message: the path it resolves to, else the path
// as the document writes it.
CStringW TargetFileText(HostFileSpec spec, PDDoc doc) {
  CStringW name;
  if (doc != nullptr && GetFileSpecFileName(spec, name, doc) && !name.empty()) return name;
  CString diPath;
  GetFileSpecDIPath(spec, diPath);
  return Utf8ToUtf16(diPath);
}

void CheckUri(PDAction action, PDDoc doc, unsigned flags, CStringArrayW& messages) {
  CStringW uri;
  ActionUri(action, doc, uri);
  uri = Trimmed(uri);
  const CString narrow = Utf16ToUtf8(uri);
  if (uri.empty()) {
    messages.push_back(u"URL address is empty. Web links require a valid URL.");
    return;
  }
  if (!HasWebLinkPrefix(uri)) {
    messages.push_back(Utf8ToUtf16(FormatText(
        "URL address (%s) may be invalid. Valid URL should have 'http', 'https', 'ftp' or "
        "'mailto' prefix.",
        narrow.c_str())));
    return;
  }
  if (!IsValidUrl(uri)) {
    messages.push_back(Utf8ToUtf16(FormatText(
        "URL address (%s) may be invalid. It does not conform to URL format.", narrow.c_str())));
  }
  if ((flags & kValidateProbeWebLink) != 0) {
    CStringW message;
    if (!CheckWebLink(uri, message)) messages.push_back(message);
  }
}

}  // namespace

bool ValidateAction(CAcrobatAction& action, unsigned flags, CStringArrayW& messages) {
  try {
    if (!action.IsValid()) {
      messages.push_back(u"No action specified.");
      return false;
    }
    const CString subtype = ASAtomGetString(action.GetSubtype());
    PDDoc doc = action.GetDocument();
    ASInt32 page = -1;
    const bool found = action.GetDestinationPage(page);
    if (subtype == "GoTo" && (!found || page < 0)) {
      // A destination on a page object the document no longer holds resolves to no page:
      // as broken as one that does not resolve.
      messages.push_back(u"Destination page is invalid.");
      CStringW name;
      CString key;
      if (ActionNamedDestination(action.HostAction, name, key) &&
          !NamedDestinationDefined(doc, name, key)) {
        messages.push_back(Utf8ToUtf16(
            FormatText("Named destination \"%s\" does not exist.", Utf16ToUtf8(name).c_str())));
      }
    } else if (found && (flags & kValidateDestinationPage) != 0 && page >= 0 && subtype == "GoTo" &&
               doc != nullptr) {
      const ASInt32 count = PDDocGetNumPages(doc);
      if (page >= count) {
        messages.push_back(
            Utf8ToUtf16(FormatText("Destination page %d is out of bounds (1...%d).",
                                   static_cast<int>(page) + 1, static_cast<int>(count))));
      }
    }
    if ((flags & kValidateLinksToPage) != 0 && page < 0 && subtype != "Thread")
      messages.push_back(u"Action is not linked to a page in the current document.");
    if (subtype == "GoToR" || subtype == "Launch") {
      const CosObj dict = PDActionGetCosObj(action.HostAction);
      const HostFileSpec spec = FileSpecFromCos(
          IsType(dict, CosDict) ? CosDictGet(dict, ASAtomFromString("F")) : CosNewNull());
      if (!IsFileSpecValid(spec)) {
        messages.push_back(u"Destination file is not specified.");
        return false;
      }
      if ((flags & kValidateTargetFile) != 0 && !TargetFileExists(spec, doc)) {
        messages.push_back(Utf8ToUtf16(FormatText("Destination file \"%s\" does not exist.",
                                                  Utf16ToUtf8(TargetFileText(spec, doc)).c_str())));
      }
    }
    if (subtype == "URI") CheckUri(action.HostAction, doc, flags, messages);
    // kValidateRunInViewer is not acted on: running an action of the document (a launch, a
    // script, a form submission) is never part of checking it.
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    CString text;
    GetHostErrorString(text);
    messages.push_back(Utf8ToUtf16(text.substr(0, 255)));
  }
  return messages.empty();
}

bool ValidateActionA(CAcrobatAction& action, unsigned flags, CStringArray& messages) {
  CStringArrayW wide;
  const bool valid = ValidateAction(action, flags, wide);
  for (const CStringW& message : wide) messages.push_back(Utf16ToUtf8(message));
  return valid;
}

bool CheckWebLink(const CStringW& address, CStringW& message) {
  return CheckWebLink(address, message, kConnectTimeoutMs, kTotalTimeoutMs);
}

bool CheckWebLink(const CStringW& address, CStringW& message, int connectTimeoutMs,
                  int totalTimeoutMs) {
  const CString url = Utf16ToUtf8(address);
  // Only http and https are probed; any other address (ftp among them) is not this check's.
  if (!qs::platform::IsHttpUrl(url)) return true;
  message.clear();
  qs::platform::HttpProbeOptions options;
  options.connectTimeoutMs = connectTimeoutMs;
  options.totalTimeoutMs = totalTimeoutMs;
  const qs::platform::HttpProbeResult result =
      qs::platform::ProbeHttpStatus(url, "URLValidator", options);
  const char* u = url.c_str();
  switch (result.outcome) {
    case qs::platform::HttpProbeOutcome::NotHttp:
      return true;
    case qs::platform::HttpProbeOutcome::ClientMissing:
      message = u"Connection Failed or Syntax error";
      return false;
    case qs::platform::HttpProbeOutcome::Failed:
      message = Utf8ToUtf16(FormatText("Failed to open URL %s, Error code: %d", u, result.error));
      return false;
    case qs::platform::HttpProbeOutcome::NoStatus:
      message = Utf8ToUtf16(
          FormatText("Error loading URL: %s, No HTTP Status code returned by a server", u));
      return false;
    case qs::platform::HttpProbeOutcome::Answered:
      break;
  }
  const int status = result.status;
  CString text;
  switch (status) {
    case 200:
      return true;
    case 302:
      text = FormatText("URL is causing redirection: %s (HTTP status code: %d)", u, status);
      break;
    case 400:
      text = FormatText(
          "Error loading URL: %s, The request could not be understood by the server due to "
          "malformed syntax (HTTP status code: %d)",
          u, status);
      break;
    case 404:
      text =
          FormatText("Error loading URL: %s, Page is not found (HTTP status code: %d)", u, status);
      break;
    case 503:
      text = FormatText(
          "Error loading URL: %s, Server is not available, try again later (HTTP status code: %d)",
          u, status);
      break;
    default:
      text = FormatText("Error loading URL: %s (HTTP Status code: %d)", u, status);
      break;
  }
  message = Utf8ToUtf16(text);
  return false;
}
