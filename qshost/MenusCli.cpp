/*
 * Prints a text tree of the menu bar, the toolbars and the active tool, reading their contents
 * through the host's viewer calls. RunMenus drives it: the plug-ins are loaded and initialized, an
 * optional document is opened in a view, the three top-level Print functions run, then view,
 * document and host are shut down in that order. PrintItems and PrintButtons call themselves for
 * submenus and flyouts, with the depth setting the indent. The small helpers turn host values into
 * text, and the two Hold types give back acquired menus and items.
 */
#include "MenusCli.h"

#include <host/ViewFrontEnd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "as/Files.h"
#include "runtime/HostImpl.h"
#include "runtime/PlugInHost.h"
#include "view/Alerts.h"

namespace qs::host::cli {

namespace {

// Returns 2, the exit status for an error, so that a caller can report and leave in one statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "qshost menus: %s\n", message.c_str());
  return 2;
}

// The text looked up from the error code comes first; the detail follows in parentheses only when
// there is one.
std::string ErrorText(const HostError& e) {
  char text[256];
  impl::ASGetErrorString(e.Code(), text, sizeof text);
  return std::string(text) + (e.Detail().empty() ? "" : " (" + e.Detail() + ")");
}

// A text in double quotes, with quotes, backslashes and control characters escaped.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      // The unsigned cast in the test keeps bytes from 0x80 up, as in UTF-8 text, out of this
      // branch: as negative chars they would compare below 0x20. Byte 0x01 becomes \x01.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string AtomName(ASAtom atom) {
  return atom == ASAtomNull ? "(no name)" : impl::ASAtomGetString(atom);
}

// A text the host copies into a buffer and whose full length it answers.
template <typename Get>
std::string HostText(Get get) {
  // The first call has no buffer and only asks for the length; the second fills a buffer with one
  // more byte for the terminating zero, which the resize drops again. A four-character title is
  // thus read with a buffer size of 5 and returned as 4 characters.
  const ASInt32 length = get(nullptr, 0);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  get(text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// "Ctrl+Shift+K": the modifier keys, then the key.
std::string Shortcut(char key, ASUns32 modifiers) {
  std::string out;
  const struct {
    ASUns32 bit;
    const char* name;
  } names[] = {
      {kAVModifierControl, "Ctrl"}, {kAVModifierOption, "Alt"}, {kAVModifierShift, "Shift"}};
  for (const auto& each : names) {
    if ((modifiers & each.bit) != 0) out += std::string(each.name) + "+";
    // A named bit is cleared once handled, so whatever is left after the loop has no name here and
    // is printed below as one hexadecimal number.
    modifiers &= ~each.bit;
  }
  char text[16];
  if (modifiers != 0) {
    std::snprintf(text, sizeof text, "0x%X+", modifiers);
    out += text;
  }
  const auto code = static_cast<unsigned char>(key);
  // Only visible ASCII is printed as itself. A space would be lost in the line, so it shows as
  // 0x20, and control or non-ASCII codes take the same form.
  if (code > 0x20 && code < 0x7F) {
    out += key;
  } else {
    std::snprintf(text, sizeof text, "0x%02X", code);
    out += text;
  }
  return out;
}

// " [disabled, marked]": the states that are not the usual one; empty when none is.
std::string Flags(std::initializer_list<std::pair<bool, const char*>> flags) {
  std::string out;
  for (const auto& [on, name] : flags) {
    if (on) out += (out.empty() ? " [" : ", ") + std::string(name);
  }
  return out.empty() ? out : out + "]";
}

// Releases an acquired menu when the scope ends, also on a continue or an exception. It is built
// only after the null check, so the release gets a real menu.
struct MenuHold {
  AVMenu menu;
  ~MenuHold() { impl::AVMenuRelease(menu); }
};
// The same for an acquired menu item; PrintItems holds one per turn of its loop.
struct ItemHold {
  AVMenuItem item;
  ~ItemHold() { impl::AVMenuItemRelease(item); }
};

// Has no indent or line break, so that PrintMenubar can put it on a line of its own and PrintItems
// can append it after " sub" to form "submenu ...".
std::string MenuHeader(AVMenu menu) {
  return "menu " +
         Quoted(HostText([&](char* b, ASInt32 n) { return impl::AVMenuGetTitle(menu, b, n); })) +
         " " + AtomName(impl::AVMenuGetName(menu)) + ":";
}

// Prints the items of one menu, two spaces per depth, and goes down into each submenu before the
// next item.
void PrintItems(AVMenu menu, int depth) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  const ASInt32 count = impl::AVMenuGetNumMenuItems(menu);
  for (ASInt32 i = 0; i < count; ++i) {
    AVMenuItem item = impl::AVMenuAcquireMenuItemByIndex(menu, i);
    if (item == nullptr) continue;
    ItemHold holdItem{item};
    const std::string title =
        HostText([&](char* b, ASInt32 n) { return impl::AVMenuItemGetTitle(item, b, n); });
    const std::string name = AtomName(impl::AVMenuItemGetName(item));
    const bool hidden = !impl::AVMenuItemIsVisible(item);
    // A title of a single hyphen marks a separator, which gets a short line without title,
    // shortcut or submenu.
    if (title == "-") {
      std::printf("%sseparator %s%s\n", indent.c_str(), name.c_str(),
                  Flags({{hidden, "hidden"}}).c_str());
      continue;
    }
    std::string line = indent + "item " + Quoted(title) + " " + name;
    ASUns32 modifiers = 0;
    const char key = impl::AVMenuItemGetShortcut(item, &modifiers);
    if (key != 0) line += " shortcut " + Shortcut(key, modifiers);
    line += Flags({{!impl::AVMenuItemIsEnabled(item), "disabled"},
                   {impl::AVMenuItemIsMarked(item) != 0, "marked"},
                   {hidden, "hidden"}});
    AVMenu submenu = impl::AVMenuItemAcquireSubmenu(item);
    if (submenu == nullptr) {
      std::printf("%s\n", line.c_str());
      continue;
    }
    // Declared after the item's hold, so the submenu is released first, and only once its own
    // items have been printed.
    MenuHold holdSubmenu{submenu};
    std::printf("%s sub%s\n", line.c_str(), MenuHeader(submenu).c_str());
    PrintItems(submenu, depth + 1);
  }
}

void PrintMenubar() {
  std::printf("Menu bar:\n");
  AVMenubar menubar = impl::AVAppGetMenubar();
  const ASInt32 count = impl::AVMenubarGetNumMenus(menubar);
  for (ASInt32 i = 0; i < count; ++i) {
    AVMenu menu = impl::AVMenubarAcquireMenuByIndex(menubar, i);
    if (menu == nullptr) continue;
    MenuHold hold{menu};
    std::printf("  %s\n", MenuHeader(menu).c_str());
    // Depth 2 gives four spaces, two more than the menu's own line above; a submenu's items then
    // start at six.
    PrintItems(menu, 2);
  }
}

// The toolbar counterpart of PrintItems. Help and label are printed only when the host has a text
// for them.
void PrintButtons(AVToolBar toolBar, int depth) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  const ASInt32 count = impl::AVToolBarGetNumButtons(toolBar);
  for (ASInt32 i = 0; i < count; ++i) {
    AVToolButton button = impl::AVToolBarGetButtonByIndex(toolBar, i);
    if (button == nullptr) continue;
    const std::string name = AtomName(impl::AVToolButtonGetName(button));
    if (impl::AVToolButtonIsSeparator(button)) {
      std::printf("%sseparator %s\n", indent.c_str(), name.c_str());
      continue;
    }
    std::string line = indent + "button " + name;
    const std::string help =
        HostText([&](char* b, ASInt32 n) { return impl::AVToolButtonGetHelpText(button, b, n); });
    if (!help.empty()) line += " help " + Quoted(help);
    const std::string label = HostText(
        [&](char* b, ASInt32 n) { return impl::AVToolButtonGetLabelText(button, b, n, nullptr); });
    if (!label.empty()) line += " label " + Quoted(label);
    line += Flags({{!impl::AVToolButtonIsEnabled(button), "disabled"},
                   {impl::AVToolButtonIsMarked(button) != 0, "marked"}});
    AVToolBar flyout = impl::AVToolButtonGetFlyout(button);
    std::printf("%s%s\n", line.c_str(), flyout != nullptr ? " flyout:" : "");
    if (flyout != nullptr) PrintButtons(flyout, depth + 1);
  }
}

// The named toolbars, the application toolbar first, then in making order (flyouts show
// under the buttons that open them). The buttons go through the viewer's calls, as a plug-in
// sees them.
void PrintToolBars() {
  std::printf("Toolbars:\n");
  for (const qs::host::ToolBarView& bar : qs::host::NamedToolBars()) {
    std::printf("  toolbar %s %s:\n", bar.name.c_str(), Quoted(bar.title).c_str());
    PrintButtons(bar.toolBar, 2);
  }
}

void PrintActiveTool() {
  AVTool tool = impl::AVAppGetActiveTool();
  std::printf("Active tool: %s\n",
              tool != nullptr ? AtomName(impl::AVToolGetType(tool)).c_str() : "(none)");
}

}  // namespace

bool ParseHostVersion(const std::string& text, int& major, int& minor) {
  const auto number = [](const std::string& part, long lowest, int& value) {
    // Allowing digits only rules out the signs and leading spaces strtol would accept, and five
    // digits at most keep the value far from overflow.
    if (part.empty() || part.size() > 5 ||
        !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    const long parsed = std::strtol(part.c_str(), nullptr, 10);
    if (parsed < lowest || parsed > 32767) return false;
    value = static_cast<int>(parsed);
    return true;
  };
  const auto dot = text.find('.');
  int parsedMinor = 0;
  int parsedMajor = 0;
  if (!number(text.substr(0, dot), 1, parsedMajor)) return false;
  // Without a dot the minor version stays 0, so "8" gives 8 and 0. "9." is refused for its empty
  // minor part and "1.2.3" because "2.3" is not all digits.
  if (dot != std::string::npos && !number(text.substr(dot + 1), 0, parsedMinor)) return false;
  // The results are written only once both parts are valid, so a refused text leaves the caller's
  // values alone.
  major = parsedMajor;
  minor = parsedMinor;
  return true;
}

int RunMenus(const std::string& plugInFolder, ASUns32 handshake, const std::string& documentPath,
             const char* password) {
  // The host has no windows: the plug-ins' alerts are printed as they are shown.
  EchoAlertsTo(stdout);
  PlugInHost host;
  host.SetHandshakeVersion(handshake);
  try {
    host.LoadFolder(plugInFolder);
  } catch (const HostError& e) {
    return Fail(e.Detail());
  }
  host.InitPlugIns();
  int status = 0;
  for (const auto& plugIn : host.PlugIns()) {
    // One failed plug-in does not stop the run: it is named on stderr and the status becomes 1,
    // which a later error turns into 2.
    if (plugIn->initialized) continue;
    std::fprintf(stderr, "qshost menus: %s did not load: %s\n",
                 std::filesystem::path(plugIn->path).filename().c_str(), plugIn->error.c_str());
    status = 1;
  }
  PDDoc doc = nullptr;
  AVDoc view = nullptr;
  try {
    if (!documentPath.empty()) {
      ASPathName path = NewPathName(documentPath);
      try {
        doc = impl::PDDocOpen(path, nullptr, password, true);
      } catch (...) {
        // The path is only needed for the open call, so it is released on both ways out, here
        // before the exception goes on.
        impl::ASFileSysReleasePath(nullptr, path);
        throw;
      }
      impl::ASFileSysReleasePath(nullptr, path);
      view = impl::AVDocOpenFromPDDoc(doc, nullptr);
    }
  } catch (const HostError& e) {
    // The document can already be open when making the view is what failed, so it is closed here
    // before the host quits.
    if (doc != nullptr) impl::PDDocClose(doc);
    host.Quit();
    return Fail(documentPath + ": cannot be opened: " + ErrorText(e));
  }
  try {
    PrintMenubar();
    PrintToolBars();
    PrintActiveTool();
  } catch (const HostError& e) {
    // Puts the part of the tree already printed ahead of the error message when both streams go to
    // the same place.
    std::fflush(stdout);
    status = Fail(ErrorText(e));
  }
  std::fflush(stdout);
  // The view holds a reference of its own on the document.
  if (view != nullptr) impl::AVDocClose(view, true);
  // Closed after the view and before Quit, while the host is still running.
  if (doc != nullptr) impl::PDDocClose(doc);
  host.Quit();
  // As for qshost info, a failed unload is reported but does not change the exit status.
  for (const auto& plugIn : host.PlugIns()) {
    // Skips plug-ins that never initialized, that did unload, or that gave no unload callback and
    // so had nothing to run.
    if (!plugIn->initialized || plugIn->unloaded || plugIn->procedures.unloadCallback == nullptr)
      continue;
    std::fprintf(stderr, "qshost menus: %s did not unload: %s\n",
                 std::filesystem::path(plugIn->path).filename().c_str(), plugIn->error.c_str());
  }
  return status;
}

}  // namespace qs::host::cli
