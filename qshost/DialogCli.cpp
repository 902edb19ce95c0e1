/*
 * Opens one dialog of the loaded plug-ins, works it as a user would and prints what came of it.
 * RunDialog reads the arguments, starts the screen if asked, loads the plug-ins and opens the
 * document, then installs a driver callback that runs while DoModal has the dialog open. The
 * callback sets the controls, presses the button and prints texts and messages; it reports back
 * through RunDialog's local variables, and the result and exchanged values are printed once
 * DoModal returns. The order at the end matters: dialog and maker go first, then view, document
 * and plug-ins.
 */
#include "DialogCli.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include <host/HostTestHooks.h>
#include <platform/CommonDialogs.h>
#include <platform/Controls.h>
#include <platform/DialogRegistry.h>
#include <platform/GtkModule.h>
#include <platform/PropertySheet.h>
#include <platform/Unicode.h>

#include "as/Files.h"
#include "runtime/HostImpl.h"
#include "runtime/PlugInHost.h"

namespace qs::host::cli {

// The exit codes in the last lines are those RunDialog returns, so the two have to change
// together.
const char* const kDialogUsage =
    "Usage: qshost dialog NAME [--doc FILE.pdf] [--page PAGE] [--set CONTROL=VALUE ...]\n"
    "                     --press BUTTON\n"
    "       qshost dialog NAME --screen [--screenshot FILE.png] [--doc ...] [--set ...]\n"
    "                     [--page PAGE] [--press BUTTON]\n"
    "\n"
    "Opens the plug-in's dialog NAME (its template's name with or without IDD_, in any\n"
    "case: ABOUT, PROTECTED_MODE, SELECT_PAGE_RANGE) without a screen, sets its controls,\n"
    "presses a button, and prints the dialog's texts, each message box shown, whether the\n"
    "dialog closed or stayed open, and the values it exchanged. The preferences sheet is\n"
    "PREFERENCES (its settings pages), or one page alone by its template's name\n"
    "(PREF_GENERAL, PREF_MARKUP, PREF_REDACTING, PREF_REDACTING_AREAS, PREF_ADVANCED).\n"
    "\n"
    "The operation dialogs open over default settings of their own: MARKUP_SETTINGS,\n"
    "REMOVE_ANNOTATIONS, MARKUP_TEXT_PATTERN, TEMPLATE_INFO, FONT_STYLE_FILTER,\n"
    "ADJUST_POSITION, EXCLUDE_WORDS.\n"
    "\n"
    "  --doc FILE.pdf      open FILE.pdf first as the host's active document\n"
    "  --set CONTROL=VALUE a control by its id's name (IDC_FIRST_PAGE) or number: an edit\n"
    "                      takes VALUE as typed; a check box is checked by 1 and cleared by\n"
    "                      0; a radio button is clicked by 1; a list takes an item's text or\n"
    "                      its index\n"
    "  --page PAGE         a property sheet's page to show first, by its template's name,\n"
    "                      its tab's title or its index; controls, buttons other than OK\n"
    "                      and CANCEL, and the texts printed are those of the page shown\n"
    "  --press BUTTON      OK, CANCEL, or a button's id name or number\n"
    "  --screen            show the dialog on the screen (GTK 4); the controls are set as\n"
    "                      given, then BUTTON's widget is pressed, or, without --press, the\n"
    "                      dialog waits for the user\n"
    "  --screenshot FILE   with --screen: write a PNG of the dialog as first shown (after\n"
    "                      the controls were set); controls whose text needs more room than\n"
    "                      the template gives are named on standard error\n"
    "\n"
    "Exit status: 0 when the dialog closed, 1 when it stayed open, 2 on a usage error, 3 when\n"
    "there is no screen (no display, or qshost was built without GTK).\n";

namespace {

// Returns the code for a usage error, so that a caller can end with it in one statement. From the
// dialog lookup on, RunDialog stores it in `status` instead, so that its closing steps still run.
int Fail(const std::string& message) {
  std::fprintf(stderr, "qshost dialog: %s\n", message.c_str());
  return 2;
}

// Changes ASCII letters only. The bytes of a longer UTF-8 character lie outside a to z and stay
// whole, so names with accented letters must be given in their exact case.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The buffer has one unit more than the text for the terminating null, and is then cut to the
// count actually copied: a title of 5 units gets a buffer of 6 and ends at 5.
std::string Text(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return qs::platform::Utf16ToUtf8(text);
}

// The buffer starts as all nulls, so a failed call gives an empty name. It holds 63 units and the
// null; a longer class name would be cut.
std::string ClassOf(HWND window) {
  char16_t name[64] = {};
  GetClassNameW(window, name, 64);
  return qs::platform::Utf16ToUtf8(name);
}

// The control's id from its name in the template or a number; 0 when neither.
int ControlId(const DialogTemplate& dialog, const std::string& name) {
  // OK and CANCEL are answered before the template is asked, so they work for a template that has
  // no such control. A control's name comes before a number.
  const std::string upper = Upper(name);
  if (upper == "OK" || upper == "IDOK") return 1;
  if (upper == "CANCEL" || upper == "IDCANCEL") return 2;
  if (const DialogControlTemplate* control = FindDialogControl(dialog, upper)) return control->id;
  char* end = nullptr;
  const long number = std::strtol(name.c_str(), &end, 10);
  // The whole text must be a number: "1001" gives 1001, "12x" gives 0. The empty name needs its
  // own test, since strtol then stops at the null and would seem to have read everything. As 0
  // means "none", a control with id 0 can't be named this way.
  return !name.empty() && *end == '\0' ? static_cast<int>(number) : 0;
}

std::string ControlName(const DialogTemplate& dialog, int id) {
  // Static controls share one id, so looking it up in the template could not tell them apart. An
  // id the template doesn't know is printed as its number.
  if (id == kDialogStaticId || id == 0xFFFF) return "IDC_STATIC";
  const DialogControlTemplate* control = FindDialogControl(dialog, id);
  return control != nullptr ? control->name : std::to_string(id);
}

// Works the control through clicks and the User... calls instead of storing a state. The window
// class decides how the value is read; false means that the value didn't fit or was refused.
bool SetControl(HWND control, const std::string& value) {
  const std::string kind = Upper(ClassOf(control));
  const std::u16string wide = qs::platform::Utf8ToUtf16(value);
  if (kind == "BUTTON") {
    const bool on = value == "1" || Upper(value) == "TRUE" || Upper(value) == "CHECKED";
    // A radio button is only ever clicked on. The value 0 changes nothing and still counts as
    // success, because a radio button is cleared by choosing another one.
    if ((SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0) {
      if (on) SendMessageW(control, BM_CLICK, 0, 0);
    } else if ((SendMessageW(control, BM_GETCHECK, 0, 0) != 0) != on) {
      // A click toggles the box, so it is sent only when the present state differs from the wanted
      // one; setting 1 on a checked box leaves it alone.
      SendMessageW(control, BM_CLICK, 0, 0);
    }
    return true;
  }
  if (kind == "COMBOBOX" || kind == "LISTBOX") {
    const bool combo = kind == "COMBOBOX";
    // Searches the whole list, which the start index -1 asks for, and before the value is tried as
    // an index: an item with the text "3" wins over the item at index 3.
    LRESULT index = SendMessageW(control, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT,
                                 static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(wide.c_str()));
    if (index < 0) {
      char* end = nullptr;
      // No item has this text, so it is read as an index. If it isn't a number either, a combo box
      // gets it as typed text, while a list box has no text of its own and the call fails.
      index = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0')
        return combo && qs::platform::UserSetText(control, wide.c_str());
    }
    return qs::platform::UserSelectItem(control, static_cast<int>(index)) != FALSE;
  }
  return qs::platform::UserSetText(control, wide.c_str()) != FALSE;
}

// Shows the sheet's page named by its template's name (with or without IDD_), its tab's
// title or its index, as a click on its tab would; false when there is none or it was refused.
bool SelectSheetPage(CPropertySheet& sheet, const std::string& page) {
  const std::string upper = Upper(page);
  char* end = nullptr;
  const long number = std::strtol(page.c_str(), &end, 10);
  // The first page that matches in one of these ways wins, so for "1" the page at index 1 is taken
  // before a later page titled "1".
  for (int i = 0; i < sheet.GetPageCount(); ++i) {
    const CPropertyPage* each = sheet.GetPage(i);
    const std::string name = Upper(each->Template()->name);
    if (name == upper || name == "IDD_" + upper || Upper(each->GetTitle()) == upper ||
        (!page.empty() && *end == '\0' && number == i))
      return qs::platform::UserSelectItem(sheet.GetTabControl(), i) != FALSE;
  }
  return false;
}

// What the dialog shows: its static texts, group boxes and read-only text boxes.
void PrintTexts(HWND dialog, const DialogTemplate& dialog_template) {
  std::printf("Dialog: %s (%s)\n", Text(dialog).c_str(), dialog_template.name);
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    // IsWindowVisible is also false when a parent is hidden. A child is therefore left out only if
    // its own WS_VISIBLE bit is clear too, so that the texts of a dialog that isn't on the screen
    // are still printed.
    if (!IsWindowVisible(child) && (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) == 0) continue;
    const std::string kind = Upper(ClassOf(child));
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    // Style bits mean different things in different classes, so ES_READONLY is not tested on
    // buttons and statics. A button's type is a number within the style, not a single bit, and is
    // compared whole under BS_TYPEMASK.
    const bool shown = kind == "STATIC" ||
                       (kind == "BUTTON" && (style & BS_TYPEMASK) == BS_GROUPBOX) ||
                       ((style & ES_READONLY) != 0 && kind != "BUTTON" && kind != "STATIC");
    const std::string text = Text(child);
    if (!shown || text.empty()) continue;
    std::printf("  text %s: ", ControlName(dialog_template, GetDlgCtrlID(child)).c_str());
    // Carriage returns are dropped and each line feed starts an indented line, so "a\r\nb" prints
    // as two lines that still read as one entry.
    for (char c : text) {
      if (c == '\r') continue;
      if (c == '\n') {
        std::fputs("\n    ", stdout);
      } else {
        std::putchar(c);
      }
    }
    std::putchar('\n');
  }
}

}  // namespace

int RunDialog(const std::string& plugInFolder, const std::vector<std::string>& args) {
  std::string name;
  std::string docPath;
  std::string press;
  std::string screenshot;
  std::string page;
  bool screen = false;
  std::vector<std::pair<std::string, std::string>> sets;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Moves `i` on to the value, so the loop doesn't read it again as an option. It takes whatever
    // comes next, even a word starting with a dash, and gives null at the end of the arguments.
    const auto value = [&]() -> const std::string* {
      return i + 1 < args.size() ? &args[++i] : nullptr;
    };
    if (arg == "-h" || arg == "--help") {
      std::fputs(kDialogUsage, stdout);
      return 0;
    } else if (arg == "--screen") {
      screen = true;
    } else if (arg == "--doc" || arg == "--press" || arg == "--set" || arg == "--screenshot" ||
               arg == "--page") {
      const std::string* given = value();
      if (given == nullptr) return Fail(arg + " needs a value");
      if (arg == "--doc") {
        docPath = *given;
      } else if (arg == "--press") {
        press = *given;
      } else if (arg == "--screenshot") {
        screenshot = *given;
      } else if (arg == "--page") {
        page = *given;
      } else {
        // Splits at the first equals sign: "IDC_X=a=b" sets "a=b", and "IDC_X=" sets an empty
        // text. The settings stay in the order given, which is the order they are applied in.
        const auto eq = given->find('=');
        if (eq == std::string::npos) return Fail("--set takes CONTROL=VALUE");
        sets.emplace_back(given->substr(0, eq), given->substr(eq + 1));
      }
    } else if (!arg.empty() && arg[0] == '-') {
      return Fail("unknown option " + arg + " (see qshost dialog --help)");
    } else if (name.empty()) {
      name = arg;
    } else {
      return Fail("one dialog at a time (" + arg + ")");
    }
  }
  if (name.empty()) return Fail("which dialog? (see qshost dialog --help)");
  // Without a screen nobody can answer the dialog, so a button is required.
  if (press.empty() && !screen) return Fail("--press BUTTON is needed");
  if (!screenshot.empty() && !screen) return Fail("--screenshot needs --screen");
  // The screen comes first: without one there is nothing to do.
  const qs::platform::GtkViewTable* gtk = nullptr;
  if (screen) {
    std::string why;
    gtk = qs::platform::LoadGtkModule(why);
    char error[256] = {};
    // A result of 0 means that the screen didn't start, with the reason in `error`. The pointer is
    // then cleared so that both kinds of failure meet in the one test below.
    if (gtk != nullptr && gtk->start(error, sizeof error) == 0) {
      why = error;
      gtk = nullptr;
    }
    if (gtk == nullptr) {
      std::fprintf(stderr, "qshost dialog: no screen: %s\n", why.c_str());
      return 3;
    }
    // Without a button to press a person answers the dialog, and the choosers and the print
    // dialog it opens.
    if (press.empty()) qs::platform::SetCommonDialogsOnScreen(true);
  }

  PlugInHost host;
  try {
    host.LoadFolder(plugInFolder);
  } catch (const HostError& e) {
    return Fail(e.Detail());
  }
  host.InitPlugIns();
  PDDoc doc = nullptr;
  AVDoc view = nullptr;
  int status = 0;
  try {
    if (!docPath.empty()) {
      ASPathName path = NewPathName(docPath);
      try {
        doc = impl::PDDocOpen(path, nullptr, nullptr, true);
      } catch (...) {
        impl::ASFileSysReleasePath(nullptr, path);
        throw;
      }
      impl::ASFileSysReleasePath(nullptr, path);
      view = impl::AVDocOpenFromPDDoc(doc, nullptr);
    }
  } catch (const HostError& e) {
    // The plug-ins have been initialised by now, so the host is shut down before leaving.
    host.Quit();
    return Fail(docPath + ": cannot be opened (" + e.what() + ")");
  }
  // The maker and the dialog are the plug-in's code: both go before the plug-ins unload.
  qs::platform::DialogMaker maker = qs::platform::FindDialogMaker(name);
  if (!maker) {
    std::string known;
    for (const std::string& each : qs::platform::RegisteredDialogNames()) known += " " + each;
    // Doesn't return here: the document and the host still have to be closed below.
    status = Fail("no dialog " + name + " (the plug-ins offer:" + known + ")");
  } else {
    // Lives in this block, so it is destroyed at the block's end, before the maker is cleared and
    // the plug-ins go.
    std::unique_ptr<CDialog> dialog = maker(nullptr);
    std::string problem;
    bool stayedOpen = false;
    std::vector<std::string> pageValues;  // a sheet's: its pages' exchanged values
    bool driven = false;
    // Both message stores are emptied first, so that messages from starting the plug-ins or
    // opening the document aren't printed as the dialog's.
    ClearRecordedAlerts();
    qs::platform::ResetMessageBoxes();
    // Called from within DoModal. On a failure it fills `problem` and ends the dialog, which lets
    // DoModal return; the message is printed after that.
    qs::platform::SetDialogDriver([&](HWND window) {
      // Only the first dialog is driven: one that its buttons opened is left to the user
      // (headless: closed).
      if (driven) return;
      driven = true;
      // A property sheet: its controls are those of the page shown (--page picks it).
      auto* sheet = dynamic_cast<CPropertySheet*>(CDialog::FromHandle(window));
      // The page is chosen before any control is looked up, since the controls searched are those
      // of the active page. For a dialog that isn't a sheet, --page has no effect.
      if (sheet != nullptr && !page.empty() && !SelectSheetPage(*sheet, page)) {
        problem = "no page " + page;
        EndDialog(window, IDCANCEL);
        return;
      }
      CPropertyPage* shown = sheet != nullptr ? sheet->GetActivePage() : nullptr;
      HWND controls = shown != nullptr ? shown->m_hWnd : window;
      // The names must be resolved against the template the controls were made from: the page's
      // for a sheet, otherwise the dialog's own.
      const DialogTemplate& shape = shown != nullptr ? *shown->Template() : *dialog->Template();
      // The first setting that fails ends the dialog without pressing the button, even if earlier
      // ones were made.
      for (const auto& [control, text] : sets) {
        const int id = ControlId(shape, control);
        HWND item = id != 0 ? GetDlgItem(controls, id) : nullptr;
        if (item == nullptr || !SetControl(item, text)) {
          problem = "cannot set " + control + " to \"" + text + "\"";
          EndDialog(window, IDCANCEL);
          return;
        }
      }
      if (gtk != nullptr) {
        // Comes after the controls were set, so the screenshot shows their new values.
        gtk->settle(200);
        if (!screenshot.empty()) {
          if (gtk->screenshot(window, screenshot.c_str()) == 0) {
            problem = "cannot write the screenshot " + screenshot;
            EndDialog(window, IDCANCEL);
            return;
          }
          char cramped[4096] = {};
          // A sheet's controls are those of its page.
          if (gtk->crampedControls(controls, cramped, sizeof cramped) > 0)
            std::fprintf(stderr, "Controls whose text does not fit:\n%s", cramped);
        }
        // Without a button to press the user answers.
        if (press.empty()) return;
      }
      const int id = ControlId(shape, press);
      HWND button = id != 0 ? GetDlgItem(controls, id) : nullptr;
      // A sheet's OK and Cancel belong to the sheet's window, not to the page, so the window is
      // searched second.
      if (button == nullptr && id != 0) button = GetDlgItem(window, id);
      // OK and Cancel are accepted without a button, because their command can be sent directly;
      // any other button has to exist.
      if (id == 0 || (button == nullptr && id != IDOK && id != IDCANCEL)) {
        problem = "no button " + press;
        EndDialog(window, IDCANCEL);
        return;
      }
      if (button != nullptr && gtk != nullptr) {
        // On screen the widget is pressed, and its signal clicks the model.
        if (gtk->press(button) == 0) {
          problem = "cannot press " + press + " on the screen";
          EndDialog(window, IDCANCEL);
          return;
        }
      } else if (button != nullptr) {
        SendMessageW(button, BM_CLICK, 0, 0);
      } else {
        // Reached for OK or Cancel only. The dialog gets the same command a click would send, but
        // with no window handle.
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
      }
      // Lets messages still waiting after the press be handled before the state of the dialog is
      // read.
      qs::platform::PumpWaitingMessages();
      if (sheet != nullptr) {
        // The page shown now (a page that did not read keeps the sheet on it).
        std::printf("Sheet: %s\n", Text(window).c_str());
        shown = sheet->GetActivePage();
        if (shown != nullptr) PrintTexts(shown->m_hWnd, *shown->Template());
        // Goes through all the pages, not just the one shown, and names each value by its own
        // page's template. The lines are kept and printed after the result.
        for (int i = 0; i < sheet->GetPageCount(); ++i) {
          const CPropertyPage* each = sheet->GetPage(i);
          for (const auto& exchanged : each->ExchangedValues())
            pageValues.push_back(ControlName(*each->Template(), exchanged.id) + ": " +
                                 exchanged.value);
        }
      } else {
        PrintTexts(window, shape);
      }
      // Message boxes and the host's alerts are kept in two stores, so all the boxes come first
      // and the order between the two kinds is not shown.
      for (const auto& box : qs::platform::TakeMessageBoxes())
        std::printf("Message: %s\n", box.text.c_str());
      for (const auto& alert : RecordedAlerts()) std::printf("Message: %s\n", alert.text.c_str());
      ClearRecordedAlerts();
      // Must be read before the EndDialog below, which ends the dialog in any case. Since DoModal
      // then reports Cancel, this flag is what tells a dialog that stayed open from one that was
      // cancelled.
      stayedOpen = !qs::platform::DialogHasEnded(window);
      // Nothing more is pressed: leave the dialog as Cancel would.
      if (stayedOpen) EndDialog(window, IDCANCEL);
    });
    const INT_PTR result = dialog->DoModal();
    // The driver refers to local variables of this function, so it is removed as soon as the
    // dialog is done.
    qs::platform::SetDialogDriver({});
    // Tested before the result, because a failed step ended the dialog with IDCANCEL and would
    // otherwise be printed as an ordinary Cancel.
    if (!problem.empty()) {
      status = Fail(problem);
    } else if (result == -1) {
      status = Fail("the dialog " + name + " could not be made");
    } else {
      const DialogTemplate& shape = *dialog->Template();
      if (stayedOpen) {
        std::printf("Result: stayed open\n");
        status = 1;
      } else {
        // A result other than OK or Cancel is printed as its number.
        std::printf("Result: closed with %s\n", result == IDOK ? "OK"
                                                : result == IDCANCEL
                                                    ? "Cancel"
                                                    : std::to_string(result).c_str());
      }
      // Printed for a dialog that stayed open as well, with whatever it had exchanged by then.
      for (const auto& exchanged : dialog->ExchangedValues()) {
        std::printf("Value %s: %s\n", ControlName(shape, exchanged.id).c_str(),
                    exchanged.value.c_str());
      }
      for (const std::string& value : pageValues) std::printf("Value %s\n", value.c_str());
    }
  }
  maker = nullptr;
  // The view holds a reference of its own on the document.
  if (view != nullptr) impl::AVDocClose(view, true);
  // Comes after the view is closed and before Quit, while the host still runs.
  if (doc != nullptr) impl::PDDocClose(doc);
  host.Quit();
  return status;
}

}  // namespace qs::host::cli
