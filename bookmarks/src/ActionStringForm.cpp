// The one-line form of actions: elements separated by a separator the caller chooses, the
// writers that make it from a host action, the reader that parses it into elements and the
// builder that makes a host action from the first element.
//
// Every text field is written with "&" and the separator as numeric references ("&#38;",
// "&#44;"), so any text comes back as it was; the reader decodes each token once.
#include <bookmarks/AcrobatAction.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include <common/Escaping.h>
#include <common/HostErrors.h>
#include <common/HostText.h>
#include <host/HostError.h>

#include "ActionInternal.h"

using namespace qs::action;

namespace {

// "&" first, then the separator and the extra characters, as references.
CStringW EscapeField(CStringW text, char16_t separator, const CStringW& extra = {}) {
  // The ampersand has to go first because the references themselves contain one. With a comma as
  // separator, "a,b&c" becomes "a&#44;b&#38;c"; in the reverse order the new "&#44;" would be
  // escaped again.
  ReplaceCharWithEntityW(u'&', text);
  // An ampersand separator was dealt with above, and a second pass would break the references just
  // made.
  if (separator != u'&') ReplaceCharWithEntityW(separator, text);
  for (char16_t c : extra)
    if (c != separator) ReplaceCharWithEntityW(c, text);
  return text;
}

CStringW Separator(char16_t separator) { return CStringW(1, separator); }

// Writes the view as six fields in the order fit, left, right, top, bottom, zoom. ParseActionText
// reads them by position, so both must change together.
CStringW ViewText(ASAtom fit, const ASFixedRect& rect, ASFixed zoom) {
  return FormatW("{%s;%f;%f;%f;%f;%f}", AtomText(fit).c_str(), FixedToDouble(rect.left),
                 FixedToDouble(rect.right), FixedToDouble(rect.top), FixedToDouble(rect.bottom),
                 FixedToDouble(zoom));
}

// Searching backwards from position 0 can match only at the start, so long scripts are not
// scanned.
bool StartsWith(const CStringW& text, const char16_t* prefix) { return text.rfind(prefix, 0) == 0; }

// Tokens between separators: runs of separators count as one, each token trimmed.
std::vector<CStringW> Tokens(const CStringW& text, char16_t separator) {
  std::vector<CStringW> tokens;
  size_t start = 0;
  // The bound includes the end of the text; the last token sets start one past it, which ends the
  // loop. Empty text runs once and adds nothing.
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == CStringW::npos) end = text.size();
    // Only empty stretches are skipped: "a,,b" gives two tokens. A stretch of blanks is kept as an
    // empty token after trimming and still counts as a position.
    if (end > start) tokens.push_back(TrimW(text.substr(start, end - start)));
    start = end + 1;
  }
  return tokens;
}

}  // namespace

// ---- The element ----

CActionParseResult::CActionParseResult() { Reset(); }

// Restores the state of an element about which nothing has been said. The parser also calls it at
// each "next:", so a new field must be cleared here or it will carry over into the following
// element.
void CActionParseResult::Reset() {
  Kind = 0;
  // A negative page means no page was given; the choice of kind and the descriptions depend on
  // that.
  Page = -1;
  ViewMode = 0;
  Rect = ASFixedRect{0, 0, 0, 0};
  Zoom = kFixedOne;
  FitType = Atom("XYZ");
  URL.clear();
  File.clear();
  NamedDest.clear();
  Reserved.clear();
  MenuItem.clear();
  Script.clear();
  Attachment.clear();
  NewWindow = 0;
}

// Reads a coordinate or zoom as a whole number and returns it in fixed point, so "612" gives 612 *
// 65536. Text that does not start with a number reads as 0, and "null" in any letter case gives
// the undefined coordinate.
ASFixed ParseFixedOrNull(const CString& text) {
  const CString trimmed = TrimA(text);
  if (LowerA(trimmed) == "null") return kUndefinedCoordinate;
  const long value = std::strtol(trimmed.c_str(), nullptr, 10);
  // The fixed format has 16 bits for the whole part, so values outside the range are replaced
  // before the multiplication: 40000 becomes the largest fixed value.
  if (value < -32767) return kUndefinedCoordinate;
  if (value > 32767) return 0x7FFFFFFF;
  return static_cast<ASFixed>(value * 65536);
}

// ---- Writing ----

bool CAcrobatAction::WriteOne(CStringW& out, bool fullPath, bool explicitPage, char16_t separator,
                              bool narrow) {
  out.clear();
  if (!IsValid() || GetDocument() == nullptr) return false;
  const CStringW sep = Separator(separator);
  try {
    CStringW name, file, message;
    const bool named = GetActionNamedDestinationW(HostAction, name);
    // Escaped before it is joined to anything, so that separators inside a name cannot be taken
    // for the ones written between elements.
    name = EscapeField(name, separator);
    if (fullPath) {
      GetTargetFilePath(file, message);
    } else {
      GetFileSpecText(file);
    }
    file = EscapeField(file, separator);

    ASInt32 page = -1;
    ASAtom fit = ASAtomNull;
    ASFixedRect rect{0, 0, 0, 0};
    ASFixed zoom = 0;
    ASUns32 newWindow = 0;
    const ASUns32 kind = GetActionType();
    switch (kind) {
      case kActionGoTo:
        // With explicitPage a named local destination is resolved and written as page and view;
        // without it the name is kept after "@".
        if (!named || explicitPage) {
          if (!GetDestination(page, fit, rect, zoom)) return false;
          out = FormatW("%d", page + 1) + sep + ViewText(fit, rect, zoom);
        } else {
          out = u"@" + name;
        }
        break;
      case kActionGoToR:
        // A remote name is written as a name even when explicitPage is set.
        if (named) {
          out = u"@" + name + sep + u"file://" + file;
        } else if (GetDestination(page, fit, rect, zoom)) {
          out = FormatW("%d", page + 1) + sep + ViewText(fit, rect, zoom) + sep + u"file://" + file;
        } else {
          // The page stands in for a destination that could not be read. A file with neither page
          // nor name would be read back as a launch action.
          out = u"1" + sep + u"file://" + file;
        }
        [[fallthrough]];
      case kActionLaunch:
        // The remote case falls through to share the window words below and already has its text,
        // so only a launch action sets it here.
        if (kind == kActionLaunch) out = u"file://" + file;
        GetNewWindow(newWindow);
        // A choice of 0 writes no word, and the reader's default is 0 as well.
        if (newWindow == 1) out += sep + u"NewWindowYes";
        if (newWindow == 2) out += sep + u"NewWindowNo";
        break;
      case kActionURI: {
        CStringW uri;
        if (!GetURI(uri)) return false;
        out = u"uri:" + EscapeField(TrimW(uri), separator);
        break;
      }
      case kActionJavaScript: {
        CStringW script;
        GetScript(script, false);
        // Line breaks and tabs are escaped too, which keeps a script of several lines within the
        // one-line form.
        out = u"jscript:" + EscapeField(script, separator, u"\n\t\r");
        break;
      }
      case kActionNamed: {
        CosObj item = GetEntry("N");
        if (CosObjGetType(item) != CosName) return false;
        out = u"menu:" + EscapeField(Wide(AtomText(CosNameValue(item))), separator);
        break;
      }
      case kActionGoToE: {
        CString xml;
        GetEmbeddedTargetXml(xml);
        out = u"gotoattachment:" + EscapeField(Wide(xml), separator, u"\n\t\r");
        break;
      }
      // From here on only the kind is written. The reader knows none of these words, so such an
      // element comes back with Kind 0 and CreateFromText refuses it.
      case kActionThread:
        out = u"thread:";
        break;
      case kActionSound:
        out = u"sound:";
        break;
      case kActionMovie:
        out = u"movie:";
        break;
      case kActionHide:
        out = u"hidefield:";
        break;
      case kActionImportData:
        out = u"importdata:";
        break;
      case kActionResetForm:
        out = u"resetform:";
        break;
      default:
        return false;
    }

    // Following actions are appended depth first, each with its own followers, so a tree of
    // actions becomes one flat sequence: "3,{...},next:,uri:...".
    std::vector<PDAction> next;
    GetNextActions(next);
    for (PDAction handle : next) {
      CAcrobatAction chained(handle, HostDoc);
      CStringW text;
      // A follower that cannot be written is left out together with its "next:", and the rest of
      // the text still succeeds.
      if (chained.WriteOne(text, fullPath, explicitPage, separator, narrow))
        out += sep + u"next:" + sep + text;
    }
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool CAcrobatAction::ToStringW(CStringW& out, bool fullPath, bool explicitPage,
                               char16_t separator) {
  return WriteOne(out, fullPath, explicitPage, separator, false);
}

// Narrow text is UTF-8: the same characters as the wide form.
bool CAcrobatAction::ToString(CString& out, bool fullPath, bool explicitPage, char separator) {
  CStringW wide;
  const bool written =
      WriteOne(wide, fullPath, explicitPage, static_cast<char16_t>(separator), true);
  // The output is replaced even when writing failed, so the result has to be checked.
  out = Narrow(wide);
  return written;
}

// ---- Reading ----

bool ParseActionText(CAcrobatAction& action, const CStringW& text, CActionParseResultArray& out,
                     char16_t separator) {
  out.clear();
  const CStringW line = TrimRightW(text);
  // A blank line is the one input that returns false with no elements; other text gives at least
  // one, possibly of Kind 0.
  if (line.empty()) return false;

  CActionParseResult element;
  ASInt32 offset = 0;
  int index = 0;
  bool tooltip = false;
  // The offset is added only when the element is complete, so "+2" works before or after the page
  // or label it applies to: page 5 is held as 4 and ends as 6.
  auto finish = [&]() {
    element.Page += offset;
    out.push_back(element);
  };

  for (CStringW token : Tokens(line, separator)) {
    // Decoding comes after splitting, so an escaped separator returns as text without dividing the
    // token.
    DecodeNumericEntitiesW(token);
    // Words are compared in lower case while values are cut from the original token, which keeps
    // the case of names and scripts. Only ASCII letters are lowered, so prefix lengths agree in
    // both.
    const CStringW lower = LowerW(token);
    const int position = index++;
    // A bare number is a page only as the first token of an element. "12" is stored as 11, and "0"
    // becomes -1, the same as no page.
    if (position == 0 && !token.empty() && token[0] >= u'0' && token[0] <= u'9') {
      element.Page = static_cast<ASInt32>(std::strtol(Narrow(token).c_str(), nullptr, 10)) - 1;
      continue;
    }
    static const struct {
      const char16_t* word;
      int mode;
    } kModes[] = {{u"inheritzoom", 0},
                  {u"fitpage", 1},
                  {u"fitwidth", 2},
                  {u"fitvisible", 3},
                  {u"actualsize", 4}};
    // A continue inside the mode loop would only move on to the next mode, so the match is carried
    // out to skip the other tests.
    bool matched = false;
    for (const auto& mode : kModes) {
      if (lower == mode.word) {
        element.ViewMode = mode.mode;
        ViewModeToFitType(mode.mode, element.FitType, element.Zoom);
        // A mode has no rectangle of its own; CreateFromText supplies a page box when it builds
        // the action.
        element.Rect = ASFixedRect{0, 0, 0, 0};
        matched = true;
      }
    }
    if (matched) continue;
    if (lower == u"newwindowyes") {
      element.NewWindow = 1;
      continue;
    }
    if (lower == u"newwindowno") {
      element.NewWindow = 2;
      continue;
    }
    auto rest = [&](size_t prefix) { return token.substr(prefix); };
    if (StartsWith(lower, u"plabel:")) {
      const CStringW label = TrimW(rest(7));
      PDDoc doc = action.GetDocument();
      if (doc != nullptr && !label.empty()) {
        try {
          const CHostText labelText(label);
          const ASInt32 page = PDDocFindPageNumForLabel(doc, labelText.Handle());
          // A label that is not found, or a lookup that fails without a fatal error, leaves the
          // page as it was.
          if (page >= 0) element.Page = page;
        } catch (const HostError& e) {
          RethrowIfFatal(e);
        }
      }
    } else if (StartsWith(lower, u"@")) {
      element.NamedDest = rest(1);
    } else if (StartsWith(lower, u"+")) {
      offset = static_cast<ASInt32>(std::strtol(Narrow(rest(1)).c_str(), nullptr, 10));
    } else if (StartsWith(lower, u"{") && token.size() <= 254) {
      CStringW inner;
      for (char16_t c : token)
        if (c != u'{' && c != u'}') inner += c;
      const std::vector<CStringW> parts = Tokens(inner, u';');
      // All six fields must be there, otherwise the view is ignored. Empty fields are not counted,
      // so "{XYZ;;0;0;0;0}" has five parts; an absent coordinate is written as "null".
      if (parts.size() == 6) {
        // Mode 6 marks a view given in full, which ViewOfMode uses as it is instead of a page box.
        element.ViewMode = 6;
        element.FitType = Atom(Narrow(parts[0]).c_str());
        element.Rect.left = ParseFixedOrNull(Narrow(parts[1]));
        element.Rect.right = ParseFixedOrNull(Narrow(parts[2]));
        element.Rect.top = ParseFixedOrNull(Narrow(parts[3]));
        element.Rect.bottom = ParseFixedOrNull(Narrow(parts[4]));
        element.Zoom = ParseFixedOrNull(Narrow(parts[5]));
      }
    } else if (StartsWith(lower, u"next:")) {
      // Closes the element before it is cleared. The index restarts as well, so that a number
      // right after "next:" is again taken as a page.
      finish();
      element.Reset();
      offset = 0;
      index = 0;
    } else if (StartsWith(lower, u"menu:")) {
      element.MenuItem = rest(5);
    } else if (StartsWith(lower, u"uri:")) {
      element.URL = rest(4);
    } else if (StartsWith(lower, u"http://") || StartsWith(lower, u"https://")) {
      // Unlike "uri:", the scheme is part of the address, so the whole token is kept.
      element.URL = token;
    } else if (StartsWith(lower, u"jscript:")) {
      element.Script = rest(8);
    } else if (StartsWith(lower, u"tooltip:")) {
      element.Script = rest(8);
      tooltip = true;
    } else if (StartsWith(lower, u"gotoattachment:")) {
      element.Attachment = rest(15);
    } else if (StartsWith(lower, u"file://")) {
      element.File = rest(7);
    }
  }
  // The last element has no "next:" behind it and must be closed here.
  finish();

  for (CActionParseResult& item : out) {
    ASUns32 kind = 0;
    const bool target = item.Page >= 0 || !item.NamedDest.empty();
    if (!item.URL.empty()) kind = kActionURI;
    if (!item.File.empty() && kind == 0 && target) kind = kActionGoToR;
    if (!item.File.empty() && kind == 0 && !target) kind = kActionLaunch;
    if (item.File.empty() && kind == 0 && target) kind = kActionGoTo;
    if (!item.Script.empty()) kind = tooltip ? kActionTooltip : kActionJavaScript;
    if (!item.MenuItem.empty() && kind == 0) kind = kActionNamed;
    // An attachment overrides every kind chosen above, whereas a menu item counts only if nothing
    // else was found.
    if (!item.Attachment.empty()) kind = kActionGoToE;
    item.Kind = kind;
  }
  return !out.empty();
}

// Returns the first element and drops those after "next:", so an action created from text carries
// no chain.
bool CAcrobatAction::ParseText(const CStringW& text, CActionParseResult& element,
                               char16_t separator) {
  CActionParseResultArray elements;
  if (!ParseActionText(*this, text, elements, separator) || elements.empty()) return false;
  element = elements.front();
  return true;
}

// ---- Building ----

namespace {

// The view of a mode over a box: the fit type, the box as the rectangle, the zoom.
void ViewOfMode(const CActionParseResult& element, const ASFixedRect& box, ASAtom& fit,
                ASFixedRect& rect, ASFixed& zoom) {
  if (element.ViewMode == 6) {  // the element's own view
    fit = element.FitType;
    rect = element.Rect;
    zoom = element.Zoom;
    return;
  }
  // The box serves as the rectangle for the named modes, and fit and zoom come from the mode
  // number.
  rect = box;
  ViewModeToFitType(element.ViewMode, fit, zoom);
}

}  // namespace

bool CAcrobatAction::CreateFromText(PDDoc doc, const CStringW& text, char16_t separator) {
  // Set before parsing because the "plabel:" lookup asks this action for its document. It stays
  // set even if the text is then refused.
  HostDoc = doc;
  CActionParseResult element;
  if (!ParseText(text, element, separator)) return false;
  try {
    ASAtom fit = ASAtomNull;
    ASFixedRect rect{0, 0, 0, 0};
    ASFixed zoom = 0;
    switch (element.Kind) {
      case kActionGoTo: {
        if (doc == nullptr) return false;
        // The valid range is 0 to the page count less one: in a 10-page document "11" is held as
        // 10 and is accepted only if a named destination was given too.
        if (element.Page < 0 || element.Page >= PDDocGetNumPages(doc)) {
          if (element.NamedDest.empty()) return false;
          return CreateOfKind(doc, kActionGoTo) && SetNamedDestination(element.NamedDest);
        }
        ASFixedRect box{0, 0, 0, 0};
        // The acquired page must be released on both paths. The inner handler releases it and
        // rethrows, leaving the error to the outer one.
        PDPage page = PDDocAcquirePage(doc, element.Page);
        try {
          PDPageGetCropBox(page, &box);
        } catch (...) {
          PDPageRelease(page);
          throw;
        }
        PDPageRelease(page);
        ViewOfMode(element, box, fit, rect, zoom);
        return CreateGoTo(doc, element.Page, fit, rect, zoom);
      }
      case kActionGoToR: {
        bool made = false;
        // Only a missing page is tested, as the page count of the other file is not read here.
        if (element.Page < 0) {
          if (element.NamedDest.empty()) return false;
          made = CreateGoToRemoteNamedInDocFolder(doc, element.File, element.NamedDest);
        } else {
          // Letter paper: 612 by 792 points.
          const ASFixedRect letter{0, 792 * kFixedOne, 612 * kFixedOne, 0};
          // The other file's page box is not read either, so the named modes use the letter
          // rectangle.
          ViewOfMode(element, letter, fit, rect, zoom);
          made = CreateGoToRemoteInDocFolder(doc, element.File, element.Page, fit, rect, zoom);
        }
        // The window choice is applied only to an action that was made, and a failure to set it
        // fails the whole call.
        return made && SetNewWindow(element.NewWindow);
      }
      case kActionLaunch:
        return CreateLaunch(doc, element.File) && SetNewWindow(element.NewWindow);
      case kActionURI:
        return CreateURI(doc, Narrow(element.URL));
      case kActionJavaScript:
        return CreateJavaScript(doc, element.Script);
      case kActionNamed:
        return CreateNamed(doc, element.MenuItem);
      case kActionGoToE:
        return CreateGoToEmbedded(doc, element) && SetNewWindow(element.NewWindow);
      // Tooltips and elements of Kind 0 end here, since no action is built for them.
      default:
        return false;
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool CAcrobatAction::CreateFromString(PDDoc doc, const CString& text, char separator) {
  return CreateFromText(doc, Wide(text), static_cast<char16_t>(separator));
}
