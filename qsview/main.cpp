// qsview: the window host. It shows one PDF document in a window with the host's menus and
// toolbar, loads the plug-ins of its plug-in folder with that window as the host's main
// window, and hands the user's clicks, drags, keys and menu picks to the host and the
// plug-ins. With --run it replays a script of user actions instead of waiting for a user.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Viewer.h"

namespace {

// Turns the command line into one ViewerOptions and hands it to RunViewer, which does the rest of
// the work. main fills in the default plug-in folder first, then walks the arguments once from
// left to right, so a repeated option overwrites its earlier value. Numbers pass a range check on
// the way in, and the first argument refused ends the program through Fail before RunViewer is
// called. Options that exclude each other are compared after the walk, once the whole line is
// known.
constexpr const char* kUsage =
    "Usage: qsview [options] [FILE.pdf]\n"
    "       qsview --run SCRIPT [options] [FILE.pdf]\n"
    "       qsview --dialogs DIR [options] [FILE.pdf]\n"
    "\n"
    "Shows the document in a window with the host's menus and toolbar and the plug-ins'\n"
    "menus, buttons and tools (File > Open opens another). A protected document without\n"
    "its password asks for it. Needs a display (DISPLAY).\n"
    "\n"
    "Options:\n"
    "  --plugins DIR         load the plug-ins of DIR (default: plug_ins beside qsview)\n"
    "  --password TEXT       the document's password\n"
    "  --host-version N      the host's major version the plug-ins see (default: the host's)\n"
    "  --size WxH            the window's size in pixels (default 1000x900)\n"
    "  --zoom Z              open at Z: width (fit the width), page (fit the page) or a\n"
    "                        percentage (default: as the document was left, else width)\n"
    "  --resolution DPI      the screen's dots an inch, for 100 per cent (default: the\n"
    "                        screen's own)\n"
    "  --run SCRIPT          replay the user actions of SCRIPT, then quit (one action a line:\n"
    "                        menu TITLE, item NAME, button NAME, click X Y, drag X1 Y1 X2 Y2,\n"
    "                        key NAME, page N, zoom PERCENT, answer BUTTON..., save [FILE],\n"
    "                        choose WINDOW ID ITEM (an item of a list in an open window),\n"
    "                        file open|save PATH (the next file dialog's answer),\n"
    "                        print FILE.pdf|cancel (the next print dialog's answer),\n"
    "                        choosers on|off (show the choosers and dialogs no answer\n"
    "                        waits for),\n"
    "                        press WINDOW ID (a button of an open window), folder PATH (the\n"
    "                        next choose-folder answer);\n"
    "                        wait MS, shot, toolbar (what the toolbar shows), await click,\n"
    "                        await change (of the status line), await status TEXT, await\n"
    "                        overflow (the toolbar's overflow menu opened by the user), await\n"
    "                        open (the document being opened shown, or its open ended); X\n"
    "                        and Y are pixels from the top-left corner of the page shown)\n"
    "  --save OUT.pdf        where File > Save and a script's save write (default: over\n"
    "                        FILE.pdf); a script that did not save saves there at its end\n"
    "  --screenshots DIR     with --run: a PNG of the window after each step (NN-ACTION.png);\n"
    "                        and one of each chooser or prompt shown (NN-chooser.png)\n"
    "  --dialogs DIR         write a PNG of each dialog the plug-ins offer (NAME.png) to DIR,\n"
    "                        naming controls whose text does not fit, then quit (FILE.pdf,\n"
    "                        if given, is the active document while they are shown)\n"
    "  -h, --help            this text\n"
    "\n"
    "Exit status: 0 done, 1 a failure (reported on stderr), 2 bad usage, 3 no screen.\n";

// Returns the usage text's status for bad usage, so a caller can report and leave in one
// statement: return Fail(...).
int Fail(const std::string& message) {
  std::fprintf(stderr, "qsview: %s\n", message.c_str());
  return 2;
}

// Asks the system for the running program's own path, so the folder is found however the program
// was started. If that fails, argv0 serves: "./qsview" gives "./plug_ins", and a bare "qsview"
// gives "plug_ins" in the current folder.
std::string DefaultPlugInFolder(const char* argv0) {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  // readlink writes no closing zero, so the string is built from the length n; -1 means it failed.
  std::filesystem::path exe = n > 0 ? std::filesystem::path(std::string(self, n)) : argv0;
  return (exe.parent_path() / "plug_ins").string();
}

// Takes a decimal number between low and high, both included, and writes out only on success. The
// whole text must be used up: "12x" stops at the x and fails. Empty text needs its own test, since
// strtol would read it as 0 with nothing left over.
bool ParseNumber(const std::string& text, int low, int high, int& out) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < low || value > high) return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  qs::view::ViewerOptions options;
  options.plugInFolder = DefaultPlugInFolder(argv[0]);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Must list each option whose branch below reads argv[++i]. One left out would, as the last
    // argument, read the null pointer that ends argv.
    const bool takesValue = arg == "--plugins" || arg == "--password" || arg == "--run" ||
                            arg == "--save" || arg == "--screenshots" || arg == "--size" ||
                            arg == "--host-version" || arg == "--dialogs" || arg == "--zoom" ||
                            arg == "--resolution";
    // Only the presence of a value is checked, so "--save --run" takes "--run" as the file to save
    // to.
    if (takesValue && i + 1 >= argc) return Fail(arg + " needs a value");
    if (arg == "--plugins") {
      options.plugInFolder = argv[++i];
    } else if (arg == "--password") {
      options.password = argv[++i];
      // Tells an empty password given on purpose from no password at all.
      options.passwordGiven = true;
    } else if (arg == "--run") {
      options.script = argv[++i];
    } else if (arg == "--save") {
      options.save = argv[++i];
    } else if (arg == "--dialogs") {
      options.dialogs = argv[++i];
    } else if (arg == "--screenshots") {
      options.screenshots = argv[++i];
    } else if (arg == "--host-version") {
      if (!ParseNumber(argv[++i], 1, 99, options.hostVersion))
        return Fail("--host-version takes a major version from 1 to 99");
    } else if (arg == "--zoom") {
      options.zoom = argv[++i];
      int percent = 0;
      // The zoom stays as text; percent serves only for the range check. "150" passes, "150%" is
      // refused for its last character.
      if (options.zoom != "width" && options.zoom != "page" &&
          !ParseNumber(options.zoom, 1, 6400, percent))
        return Fail("--zoom takes width, page or a percentage from 1 to 6400");
    } else if (arg == "--resolution") {
      int dpi = 0;
      if (!ParseNumber(argv[++i], 36, 480, dpi))
        return Fail("--resolution takes the screen's dots an inch, from 36 to 480");
      options.resolution = dpi;
    } else if (arg == "--size") {
      const std::string size = argv[++i];
      const auto x = size.find('x');
      // "1000x900" splits at index 4 into "1000" and "900". A missing side is empty text, and
      // "800x600x2" leaves "600x2"; ParseNumber refuses both.
      if (x == std::string::npos || !ParseNumber(size.substr(0, x), 200, 8000, options.width) ||
          !ParseNumber(size.substr(x + 1), 200, 8000, options.height))
        return Fail("--size takes WIDTHxHEIGHT (200 to 8000 pixels each)");
    } else if (!arg.empty() && arg[0] == '-') {
      // A file whose name starts with a dash has to be given with a folder, as "./-name.pdf".
      return Fail("unknown option " + arg + " (see qsview --help)");
    } else if (options.document.empty()) {
      // An empty document name also means none was given yet, so an empty argument does not count
      // as the one document.
      options.document = arg;
    } else {
      return Fail("one document at a time (" + arg + ")");
    }
  }
  // Without a document the window opens empty (File > Open), and a script may start so (a
  // plug-in opens them, as the workflow does).
  if (!options.dialogs.empty() && !options.script.empty())
    return Fail("--dialogs and --run are two different runs");
  // --screenshots without --run passes, since choosers and prompts are pictured without a script
  // too.
  if (!options.screenshots.empty() && !options.dialogs.empty())
    return Fail("--screenshots and --dialogs are two different runs");
  // The viewer's result becomes the exit status; main itself gives only 0 for the help text and 2
  // for bad usage.
  return qs::view::RunViewer(options);
}
