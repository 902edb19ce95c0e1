// Descriptions of actions for people: a title naming what the action does and detail
// lines, for host actions, for the numbers of a view destination and for parsed elements.
#include <bookmarks/AcrobatAction.h>

#include <common/HostErrors.h>
#include <common/HostText.h>
#include <common/HostViews.h>
#include <common/StringUtils.h>
#include <docmodel/AcrobatDoc.h>
#include <host/HostError.h>

#include "ActionInternal.h"

using namespace qs::action;

namespace {

double Points(ASFixed value) { return FixedToDouble(value); }

// Appends the fit in words, followed by just the coordinates that fit uses: FitH has a top, FitV a
// left edge, FitR all four sides. Lines already in the array stay, and a fit name not listed here
// adds nothing.
void FitLines(const ASFixedRect& rect, ASAtom fitType, ASFixed zoom, CStringArray& lines) {
  const CString fit = AtomText(fitType);
  if (fit == "Fit") {
    lines.push_back("Fit Page");
  } else if (fit == "FitB") {
    lines.push_back("Fit Visible");
  } else if (fit == "FitH") {
    lines.push_back("Fit Width");
    lines.push_back(FormatText("Top: %3.1f pt", Points(rect.top)));
  } else if (fit == "FitBH") {
    lines.push_back("Fit Width - Visible");
    lines.push_back(FormatText("Top: %3.1f pt", Points(rect.top)));
  } else if (fit == "FitV") {
    lines.push_back("Fit Height");
    lines.push_back(FormatText("Left: %3.1f pt", Points(rect.left)));
  } else if (fit == "FitR") {
    lines.push_back("Custom Zoom");
    lines.push_back(FormatText("Left: %3.1f pt", Points(rect.left)));
    lines.push_back(FormatText("Top: %3.1f pt", Points(rect.top)));
    lines.push_back(FormatText("Right: %3.1f pt", Points(rect.right)));
    lines.push_back(FormatText("Bottom: %3.1f pt", Points(rect.bottom)));
  } else if (fit == "XYZ") {
    // The inherit value is a marker rather than a size, so it is tested before any formatting.
    // Otherwise the raw factor is shown, not a percentage: 0x18000 prints as 1.5.
    lines.push_back(IsInheritZoom(zoom) ? CString("Inherit Zoom")
                                        : FormatText("Zoom factor: %3.1f", Points(zoom)));
    lines.push_back(
        FormatText("Left: %3.1f pt, Top: %3.1f pt", Points(rect.left), Points(rect.top)));
  }
}

// Words the window choice of an action. Callers pass "document" or "file", and the noun goes
// straight into the sentence.
CString WindowLine(const CAcrobatAction& action, const char* what) {
  // Starting from 0 means that a choice the call leaves unset ends in the user-preferences wording
  // below.
  ASUns32 choice = 0;
  action.GetNewWindow(choice);
  if (choice == 1) return FormatText("Open %s in a new window", what);
  if (choice == 2) return FormatText("Open %s in the same window", what);
  // The first letter selects the capitalised noun, so a new noun passed by a caller needs its own
  // case here or it will read as "File".
  return CString(what[0] == 'd' ? "Document" : "File") +
         " is open in a window according to user preferences";
}

}  // namespace

// Takes the zero-based page number and shows it one-based, so page 0 reads "Page: 1". Lines are
// appended, which lets Describe call it after its own lines for an attachment.
bool DescribeViewDestination(ASInt32 page, const ASFixedRect& rect, ASAtom fitType, ASFixed zoom,
                             CStringArray& lines) {
  lines.push_back(FormatText("Page: %d", page + 1));
  FitLines(rect, fitType, zoom, lines);
  return true;
}

// Builds the title first and the lines after it, case by case. A false result can therefore still
// come with a title and some lines, for example a web link whose address cannot be read; callers
// must go by the return value, not by an empty title.
bool CAcrobatAction::Describe(CString& title, CStringArray& lines, bool fullPath) {
  title.clear();
  lines.clear();
  if (!IsValid() || GetDocument() == nullptr) return false;
  try {
    CString name, file;
    // The name and the file are read once, ahead of the switch, because several action kinds below
    // use them.
    const bool named = GetActionNamedDestination(HostAction, name);
    if (fullPath) {
      CStringW path, message;
      // The message is dropped: the description shows whatever path came back, even an empty one.
      GetTargetFilePath(path, message);
      file = Narrow(path);
    } else {
      GetFileSpecTextA(file);
    }
    ASInt32 page = -1;
    ASAtom fit = ASAtomNull;
    ASFixedRect rect{0, 0, 0, 0};
    ASFixed zoom = 0;
    switch (GetActionType()) {
      case kActionGoTo: {
        title = "Go to a page view";
        if (named) lines.push_back("Named destination: " + name);
        // A local destination has to resolve to a page. If it does not, the result is false
        // although the name line may already have been added.
        if (!GetDestination(page, fit, rect, zoom)) return false;
        CAcrobatDoc doc(HostDoc, true);
        CStringW label;
        doc.GetPageLabel(page, label);
        // Shows the label beside the physical position: index 3 labelled "iv" in a 20-page
        // document gives "Page: iv (4 of 20)".
        lines.push_back(
            FormatText("Page: %s (%d of %d)", Narrow(label).c_str(), page + 1, doc.GetPageCount()));
        FitLines(rect, fit, zoom, lines);
        return true;
      }
      case kActionGoToR:
        title = "Go to a page view in another file";
        // A remote name is shown as it stands, with no attempt to turn it into a page; page and
        // fit are read only for an unnamed destination.
        if (named) {
          lines.push_back("File: " + file);
          lines.push_back("Named destination: " + name);
        } else if (GetDestination(page, fit, rect, zoom)) {
          lines.push_back("File: " + file);
          lines.push_back(FormatText("Page: %d", page + 1));
          // Here the fit is given by its raw name, unlike the worded form that FitLines gives a
          // local view.
          lines.push_back("Fit type: " + AtomText(fit));
          lines.push_back(FormatText("Zoom: %3.1f", Points(zoom)));
        } else {
          // Without a readable destination the file is still worth showing, so this is not a
          // failure.
          lines.push_back("File: " + file);
        }
        // Reached from all three branches above, so the window choice is the last line in each
        // case.
        lines.push_back(WindowLine(*this, "document"));
        return true;
      case kActionLaunch:
        title = "Open a file";
        lines.push_back("File: " + file);
        lines.push_back(WindowLine(*this, "file"));
        return true;
      case kActionThread: {
        title = "Read an article";
        if (!file.empty()) lines.push_back("File: " + file);
        CString text;
        // The thread line appears only for a destination that can be read as text; the action is
        // described without it otherwise.
        if (GetEntryText("D", text) && !text.empty())
          lines.push_back("Destination thread: " + text);
        return true;
      }
      case kActionSound:
        title = "Play a sound";
        lines.push_back("No additional information is available");
        return true;
      case kActionMovie: {
        title = "Play a movie";
        CString text;
        if (GetEntryText("T", text)) lines.push_back(text);
        return true;
      }
      case kActionURI: {
        title = "Open a web link";
        CStringW uri;
        if (!GetURI(uri)) return false;
        // Blanks around the stored address are trimmed for display only; the action itself is not
        // changed.
        lines.push_back("URL: " + Narrow(TrimW(uri)));
        return true;
      }
      case kActionJavaScript: {
        title = "Run a JavaScript";
        CStringW script;
        GetScript(script, false);
        // The limit counts UTF-16 units. A script of exactly 256 is shown whole; one of 300 is cut
        // to 253 plus three dots, which makes 256 again.
        if (script.size() > 256) {
          lines.push_back("JavaScript code (first 256 characters):");
          script = script.substr(0, 253) + u"...";
        } else {
          lines.push_back("JavaScript code:");
        }
        lines.push_back(Narrow(script));
        return true;
      }
      case kActionNamed: {
        title = "Execute a menu item";
        CosObj item = GetEntry("N");
        // The menu item must be stored as a name object, since its atom is read on the next line.
        if (CosObjGetType(item) != CosName) return false;
        const CString itemName = AtomText(CosNameValue(item));
        CString itemTitle;
        // Prefers the title the host shows in its menus and falls back to the internal item name
        // when the host reports none.
        if (GetHostMenuItemTitle(itemName.c_str(), itemTitle)) {
          lines.push_back(itemTitle);
        } else {
          lines.push_back("Menu: " + itemName);
        }
        return true;
      }
      // Each part is optional here: file, attachment, view and name are added when present, and a
      // missing one does not make the description fail.
      case kActionGoToE: {
        title = "Go to attachment";
        if (!file.empty()) lines.push_back("File: " + file);
        CStringW attachment;
        if (GetEmbeddedTargetName(attachment)) lines.push_back("Attachment: " + Narrow(attachment));
        if (GetDestination(page, fit, rect, zoom))
          DescribeViewDestination(page, rect, fit, zoom, lines);
        if (named) lines.push_back("Destination: " + name);
        return true;
      }
      default:
        title = "Action type: " + AtomText(GetSubtype());
        return true;
    }
  } catch (const HostError& e) {
    // A fatal error leaves from here and does not become a description. After any other error the
    // title is replaced, while lines collected before it remain.
    RethrowIfFatal(e);
    title = "Unknown";
    return false;
  }
}

// ---- Parsed elements ----

bool CActionParseResult::DescribeShort(CStringW& title, CStringW& detail) const {
  // For an element without a page this yields "0", but every use below tests Page first and shows
  // the destination name instead.
  const CStringW page = FormatW("%d", Page + 1);
  switch (Kind) {
    case kActionGoTo:
      title = u"Go to a page view";
      detail = Page < 0 ? u"Go to named destination: " + NamedDest : u"Page: " + page;
      return true;
    case kActionGoToR:
      title = u"Go to a page in another file";
      // The parentheses are needed because + binds tighter than ?:. Without them the file would be
      // joined to the page branch alone and be lost for named destinations.
      detail = (Page < 0 ? u"Go to named destination: " + NamedDest : u"Page: " + page) +
               u", File: " + File;
      return true;
    case kActionLaunch:
      title = u"Open a file";
      detail = File;
      return true;
    case kActionURI:
      title = u"Open a web page";
      detail = URL;
      return true;
    case kActionJavaScript:
      title = u"Execute a JavaScript";
      detail = Script;
      return true;
    case kActionNamed:
      title = u"Execute a menu item";
      detail = MenuItem;
      return true;
    case kActionGoToE:
      title = u"Go to a page in attachment";
      detail = (Page < 0 ? u"Go to named destination: " + NamedDest : u"Page: " + page) +
               u", Attachment: " + Attachment;
      return true;
    case kActionTooltip:
      title = u"Show a tooltip";
      // A tooltip keeps its text in Script, the field it shares with JavaScript; Kind tells the
      // two apart.
      detail = Script;
      return true;
    default:
      // Both texts are filled even though the result is false, so a caller may show them without
      // checking.
      title = u"Unknown";
      detail = u"Undefined";
      return false;
  }
}

// Delegates to the wide form and narrows both texts whatever the result, so the "Unknown" wording
// reaches the caller too.
bool CActionParseResult::DescribeShortA(CString& title, CString& detail) const {
  CStringW wideTitle, wideDetail;
  const bool described = DescribeShort(wideTitle, wideDetail);
  title = Narrow(wideTitle);
  detail = Narrow(wideDetail);
  return described;
}

// Differs from the single-detail form in filling an array: it is emptied first, and a recognised
// kind adds exactly one entry.
bool CActionParseResult::DescribeShort(CString& title, CStringArray& lines) const {
  lines.clear();
  const CString page = FormatText("%d", Page + 1);
  const CString name = Narrow(NamedDest);
  // A negative page means that none was given, so the name is used. Page 4 gives "Page: 5".
  const CString target = Page < 0 ? "Go to named destination: " + name : "Page: " + page;
  switch (Kind) {
    case kActionGoTo:
      title = "Go to a page view";
      lines.push_back(target);
      return true;
    case kActionGoToR:
      title = "Go to a page in another file";
      // Target and file share one array entry with a line break inside, so the number of entries
      // is not the number of displayed lines.
      lines.push_back(target + "\nFile: " + Narrow(File));
      return true;
    case kActionLaunch:
      title = "Open a file";
      lines.push_back(Narrow(File));
      return true;
    case kActionURI:
      title = "Open a web page";
      lines.push_back(Narrow(URL));
      return true;
    case kActionJavaScript:
      title = "Execute JavaScript";
      lines.push_back(Narrow(Script));
      return true;
    case kActionNamed:
      title = "Execute a menu item";
      lines.push_back(Narrow(MenuItem));
      return true;
    case kActionGoToE:
      title = "Go to a page in attachment";
      lines.push_back(target + "\nAttachment: " + Narrow(Attachment));
      return true;
    default:
      title = "Unknown";
      // The array stays empty here; only the title is set.
      return false;
  }
}
