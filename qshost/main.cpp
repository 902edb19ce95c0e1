// qshost: the host's command-line front end. It loads the plug-ins of its plug-in folder,
// runs their handshake and init, carries out a command, and unloads them at quit.
#include <malloc.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <host/HostTestHooks.h>

#include "BatchCli.h"
#include "ContentReport.h"
#include "DialogCli.h"
#include "MenusCli.h"
#include "as/Files.h"
#include "content/PageContent.h"
#include "pd/PDImpl.h"
#include "render/PageRender.h"
#include "runtime/ExtensionManager.h"
#include "runtime/HostImpl.h"
#include "runtime/PlugInHost.h"
#include "view/Alerts.h"

namespace {

// Printed by --help. It describes the options main parses and the line format the menus command
// prints, so a change to either has to be made here too.
constexpr const char* kUsage =
    "Usage: qshost [options] [command]\n"
    "\n"
    "Loads the plug-ins of the plug-in folder, runs their handshake and init, carries out\n"
    "the command and unloads the plug-ins. \"--\" ends the options: every argument after it\n"
    "is a command or a file, even one that starts with \"-\".\n"
    "\n"
    "Commands:\n"
    "  info                  report each plug-in: extension name, handshake result and the\n"
    "                        function tables it imported (the default)\n"
    "  info FILE.pdf         report the document instead (no plug-ins are loaded): its\n"
    "                        page count, and each page's boxes, rotation and number of\n"
    "                        annotations, then each annotation's kind, rectangle and\n"
    "                        size, as the host reads them\n"
    "  content FILE.pdf      print the page content model as JSON: each page's elements\n"
    "                        (type, matrix, bounding box) and every character with its\n"
    "                        text and box [left, bottom, right, top] in user space\n"
    "  words FILE.pdf        print the words of the host's word finder as JSON: each\n"
    "                        word's text, box, quads, space_after and line_end\n"
    "  rewrite IN.pdf OUT.pdf  read and write back the content of every page, then save\n"
    "                        the document in full to OUT.pdf\n"
    "  render FILE.pdf --page N [--dpi D] [--output FILE.png]\n"
    "                        draw page N (its crop box, rotated as shown, annotations\n"
    "                        left out) at D dots per inch (default 150) into a PNG file\n"
    "                        (default: FILE-N.png in the current folder): a regular file\n"
    "                        is replaced whole or not at all, a pipe or a device\n"
    "                        (/dev/stdout) is written in place; a folder, or a symbolic\n"
    "                        link to a regular file or to nothing, is refused\n"
    "  batch ...             run the plug-ins' batch commands over PDF files, or set a\n"
    "                        command's options in its dialog on the screen (see\n"
    "                        qshost batch --help)\n"
    "  dialog NAME ... --press BUTTON\n"
    "                        open one of the plug-ins' dialogs without a screen, set its\n"
    "                        controls, press a button and print what it showed (see\n"
    "                        qshost dialog --help)\n"
    "  menus [FILE.pdf]      print the host's menu bar and toolbars as the plug-ins left them\n"
    "                        after init (with FILE.pdf: with that document open) and the\n"
    "                        active tool, one line each, two spaces deeper per level:\n"
    "                          Menu bar:\n"
    "                            menu \"TITLE\" NAME:\n"
    "                              item \"TITLE\" NAME [shortcut KEY] [[FLAGS]]\n"
    "                                   [submenu \"TITLE\" NAME:]  (its items one level deeper)\n"
    "                              separator NAME [[hidden]]\n"
    "                          Toolbars:\n"
    "                            toolbar NAME \"TITLE\":\n"
    "                              button NAME [help \"TEXT\"] [label \"TEXT\"] [[FLAGS]]\n"
    "                                     [flyout:]  (its buttons one level deeper)\n"
    "                              separator NAME\n"
    "                          Active tool: TYPE\n"
    "                        FLAGS: the states that are not the usual one (disabled, marked,\n"
    "                        hidden); KEY: e.g. Ctrl+Shift+K; in a quoted text \\\" and \\\\\n"
    "                        stand for \" and \\; menus in menu bar order, the application\n"
    "                        toolbar first, the others in the order they were made\n"
    "\n"
    "Options:\n"
    "  --plugins DIR         load the plug-ins of DIR (default: plug_ins beside qshost)\n"
    "  --handshake VERSION   offer this handshake version (default 0x20000)\n"
    "  --host-version MAJOR[.MINOR]\n"
    "                        report this viewer version to the plug-ins (default 9.0)\n"
    "  --table NAME=VERSION  offer the function table NAME at VERSION\n"
    "  --without-table NAME  offer no function table NAME\n"
    "  --password-file FILE  open an encrypted FILE.pdf with the password on the first line\n"
    "                        of FILE (\"-\": standard input); --password PASSWORD works too,\n"
    "                        but other users of the machine can see it (ps)\n"
    "  --pages N-M           content, words: only pages N to M (or one page N)\n"
    "  --page N              render: the page to draw (from 1)\n"
    "  --dpi D               render: the resolution\n"
    "  --output FILE.png     render: the file to write\n"
    "  -h, --help            show this text\n";

// The longest result, 0xFFFFFFFF, takes 10 characters and a terminating zero, well within the
// buffer.
std::string Hex(ASUns32 value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

bool ParseVersion(const std::string& text, ASUns32& version) {
  if (text.empty()) return false;
  char* end = nullptr;
  // Base 0 lets the prefix choose the number system: "0x20000" is read as hexadecimal, "131072" as
  // the same value in decimal, and a leading 0 means octal.
  const unsigned long value = std::strtoul(text.c_str(), &end, 0);
  // Trailing characters refuse the whole text, and so does a value beyond 32 bits, which the cast
  // below would cut short. The caller's version is then left unchanged.
  if (*end != '\0' || value > 0xFFFFFFFFul) return false;
  version = static_cast<ASUns32>(value);
  return true;
}

std::string DefaultPlugInFolder(const char* argv0) {
  char self[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length. If the
  // link cannot be read, the program name from the command line serves instead. For /opt/q/qshost
  // the result is /opt/q/plug_ins.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::filesystem::path exe = n > 0 ? std::filesystem::path(std::string(self, n)) : argv0;
  return (exe.parent_path() / "plug_ins").string();
}

// Returns the exit status 2 along with printing the message, so that main and the command
// functions can write "return Fail(...)".
int Fail(const std::string& message) {
  std::fprintf(stderr, "qshost: %s\n", message.c_str());
  return 2;
}

const char* YesNo(bool value) { return value ? "succeeded" : "failed"; }

// The text that belongs to the error code, then the detail in parentheses if the error carries
// one.
std::string ErrorText(const HostError& e) {
  char text[256];
  qs::host::impl::ASGetErrorString(e.Code(), text, sizeof text);
  return std::string(text) + (e.Detail().empty() ? "" : " (" + e.Detail() + ")");
}

// What a library's exception being handled says: for a limit of the library that the document
// reached (std::range_error), the host error it becomes, which says which; else its text.
std::string LibraryErrorText(const std::exception& e) {
  if (dynamic_cast<const std::range_error*>(&e) == nullptr) return e.what();
  try {
    // This rethrows the exception now being handled in the host's form, so LibraryErrorText may
    // only be called from inside a catch block, as its callers here do.
    qs::host::RaiseCurrentException();
  } catch (const HostError& error) {
    return ErrorText(error);
  }
  return e.what();
}

// A fixed number with up to four decimals, without trailing zeros.
std::string Number(ASFixed value) {
  char text[32];
  // An ASFixed holds 16 fraction bits, so dividing by 65536 gives the real value: 0x8000 prints as
  // 0.5000 and is cut to 0.5.
  std::snprintf(text, sizeof text, "%.4f", static_cast<double>(value) / 65536.0);
  std::string out = text;
  // The format always leaves a decimal point, so this cannot eat zeros of the whole part: 612.0000
  // becomes "612." and then 612.
  out.erase(out.find_last_not_of('0') + 1);
  if (out.back() == '.') out.pop_back();
  // A tiny negative value such as -1/65536 rounds to -0.0000 and would otherwise show as "-0".
  return out == "-0" ? "0" : out;
}

// The order is left, bottom, right, top, as in a PDF rectangle array, not the order of a top-left
// based screen rectangle.
std::string Box(const ASFixedRect& box) {
  return "[" + Number(box.left) + " " + Number(box.bottom) + " " + Number(box.right) + " " +
         Number(box.top) + "]";
}

// qshost info FILE.pdf: the document as the host's own calls read it.
int ReportDocument(const std::string& path, const char* password) {
  namespace impl = qs::host::impl;
  // Declared outside the try so that the handlers can tell whether the open succeeded and close
  // the document only then.
  PDDoc doc = nullptr;
  try {
    ASPathName name = qs::host::NewPathName(path);
    try {
      doc = impl::PDDocOpen(name, nullptr, password, true);
    } catch (...) {
      // The path is released whether or not the open succeeds; the exception then goes on to the
      // handlers below.
      impl::ASFileSysReleasePath(nullptr, name);
      throw;
    }
    impl::ASFileSysReleasePath(nullptr, name);
    const ASInt32 pages = impl::PDDocGetNumPages(doc);
    std::printf("Document: %s\n", path.c_str());
    if (impl::PDDocGetFlags(doc) & PDDocWasRepaired) std::printf("Repaired: yes\n");
    std::printf("Pages: %d\n", pages);
    for (ASInt32 i = 0; i < pages; ++i) {
      // The host counts pages from 0, while the report counts them from 1. Each page acquired here
      // is released at the end of its turn, or in the inner handler if a call throws.
      PDPage page = impl::PDDocAcquirePage(doc, i);
      try {
        ASFixedRect box{};
        impl::PDPageGetMediaBox(page, &box);
        std::string line = "Page " + std::to_string(i + 1) + ": MediaBox " + Box(box);
        impl::PDPageGetCropBox(page, &box);
        line += " CropBox " + Box(box);
        for (const char* named : {"BleedBox", "TrimBox", "ArtBox"}) {
          // These three boxes are listed only when the call reports one for the page; MediaBox and
          // CropBox are printed for every page.
          if (impl::PDPageGetBox(page, impl::ASAtomFromString(named), &box))
            line += std::string(" ") + named + " " + Box(box);
        }
        line += " Rotate " + std::to_string(impl::PDPageGetRotate(page));
        const ASInt32 annots = impl::PDPageGetNumAnnots(page);
        line += " Annotations " + std::to_string(annots);
        std::printf("%s\n", line.c_str());
        // Each annotation: its kind, its rectangle and its size in points.
        for (ASInt32 a = 0; a < annots; ++a) {
          PDAnnot annot = impl::PDPageGetAnnot(page, a);
          impl::PDAnnotGetRect(annot, &box);
          // A rectangle may have its corners swapped, so the size is taken as a positive
          // difference: left 300 and right 100 give a width of 200. The rectangle itself is
          // printed with its corners as the host returned them.
          const ASFixed width = box.right > box.left ? box.right - box.left : box.left - box.right;
          const ASFixed height = box.top > box.bottom ? box.top - box.bottom : box.bottom - box.top;
          std::printf("  Annotation %d: %s %s %s x %s\n", a + 1,
                      impl::ASAtomGetString(impl::PDAnnotGetSubtype(annot)), Box(box).c_str(),
                      Number(width).c_str(), Number(height).c_str());
        }
      } catch (...) {
        impl::PDPageRelease(page);
        // By now the page is released, so the outer handlers only have the document left to close.
        throw;
      }
      impl::PDPageRelease(page);
    }
    impl::PDDocClose(doc);
    return 0;
  } catch (const HostError& e) {
    if (doc != nullptr) impl::PDDocClose(doc);
    const std::string text = ErrorText(e);
    // Some error texts already name the file; the path is put in front only when it does not occur
    // in the text, so it is not printed twice.
    return Fail(text.find(path) != std::string::npos ? text : path + ": " + text);
  } catch (const std::exception& e) {
    if (doc != nullptr) impl::PDDocClose(doc);
    return Fail(path + ": " + LibraryErrorText(e));
  }
}

// Reads "N" or "N-M", counted from 1. "4" gives 4 and 4, "3-7" gives 3 and 7; on failure both
// results keep their old values.
bool ParsePages(const std::string& text, int& first, int& last) {
  char* end = nullptr;
  const long a = std::strtol(text.c_str(), &end, 10);
  long b = a;
  // The second number moves the end pointer on, so the check below covers the whole text. For "5-"
  // nothing is read and b becomes 0, which is refused for being below a.
  if (*end == '-') b = std::strtol(end + 1, &end, 10);
  // The upper limit also makes the casts to int safe, and it catches numbers too large for a long,
  // which strtol caps at the largest one. As 0 is refused, main can use it to mean "not given".
  if (*end != '\0' || a < 1 || b < a || b > 1000000) return false;
  first = static_cast<int>(a);
  last = static_cast<int>(b);
  return true;
}

// qshost content FILE.pdf and qshost rewrite IN.pdf OUT.pdf.
int RunContentCommand(const std::string& command, const std::vector<std::string>& files, int first,
                      int last, const char* password) {
  // Expects main to have checked the number of files: two for rewrite, one for the others. Without
  // --pages, first and last are both 0. Errors are reported under the input file's name, also when
  // writing the output failed.
  try {
    if (command == "content") {
      std::fputs(qs::host::content::ContentJson(files[0], password, first, last).c_str(), stdout);
    } else if (command == "words") {
      // The words arrive piece by piece and are written as they come, whereas content builds its
      // whole JSON text before printing it. After a later error, words output may therefore
      // already be partly written.
      qs::host::content::WriteWordsJson(files[0], password, first, last, [](const std::string& s) {
        std::fwrite(s.data(), 1, s.size(), stdout);
      });
    } else {
      qs::host::content::RewriteDocument(files[0], files[1], password);
    }
    return 0;
  } catch (const HostError& e) {
    return Fail(files[0] + ": " + ErrorText(e));
  } catch (const std::exception& e) {
    return Fail(files[0] + ": " + LibraryErrorText(e));
  }
}

// qshost render FILE.pdf --page N [--dpi D] [--output FILE.png].
int RunRenderCommand(const std::string& file, int page, double dpi, std::string output,
                     const char* password) {
  namespace impl = qs::host::impl;
  // The stem drops both the folder and the extension, so page 3 of docs/report.pdf goes to
  // report-3.png in the current folder.
  if (output.empty())
    output = std::filesystem::path(file).stem().string() + "-" + std::to_string(page) + ".png";
  PDDoc doc = nullptr;
  PDPage p = nullptr;
  try {
    ASPathName name = qs::host::NewPathName(file);
    try {
      doc = impl::PDDocOpen(name, nullptr, password, true);
    } catch (...) {
      impl::ASFileSysReleasePath(nullptr, name);
      throw;
    }
    impl::ASFileSysReleasePath(nullptr, name);
    const ASInt32 count = impl::PDDocGetNumPages(doc);
    // Checked here because the page count is known only once the document is open. The exception
    // is caught below, which releases the document and prints the message after the file name.
    if (page < 1 || page > count)
      throw std::runtime_error("page " + std::to_string(page) + " is not in the document (" +
                               std::to_string(count) + " pages)");
    p = impl::PDDocAcquirePage(doc, page - 1);
    // The warnings are read only after the drawing and while the document is still open. They go
    // to stderr, so they cannot mix with a PNG written to /dev/stdout, and leave the exit status
    // at 0.
    qs::host::render::PageRender::WritePng(p, dpi, output);
    // What the page was drawn without, and why.
    for (const std::string& w :
         qs::host::content::DocContent::Of(*qs::host::pd::Page(p, "render").doc->cos)->Warnings())
      std::fprintf(stderr, "qshost: %s: warning: %s\n", file.c_str(), w.c_str());
    // The page is given back before the document it belongs to is closed; both handlers below keep
    // the same order.
    impl::PDPageRelease(p);
    impl::PDDocClose(doc);
    return 0;
  } catch (const HostError& e) {
    if (p != nullptr) impl::PDPageRelease(p);
    if (doc != nullptr) impl::PDDocClose(doc);
    return Fail(file + ": " + ErrorText(e));
  } catch (const std::exception& e) {
    if (p != nullptr) impl::PDPageRelease(p);
    if (doc != nullptr) impl::PDDocClose(doc);
    return Fail(file + ": " + LibraryErrorText(e));
  }
}

// Prints what the host recorded about one plug-in. main calls it after init and before Quit, so
// the unload result is printed separately later.
void Report(const qs::host::PlugIn& plugIn) {
  std::printf("Plug-in %s\n", std::filesystem::path(plugIn.path).filename().c_str());
  std::printf("  Extension name: %s\n",
              plugIn.extensionName.empty() ? "(none)" : plugIn.extensionName.c_str());
  std::printf("  Handshake version: %s\n", Hex(plugIn.answeredHandshakeVersion).c_str());
  std::printf("  Set-up: %s\n", YesNo(plugIn.setupSucceeded));
  std::printf("  Handshake: %s\n", YesNo(plugIn.handshakeSucceeded));
  // Lists the tables the plug-in asked for, with the version asked next to the one served; a
  // served version of 0 means the host offered none that fitted.
  if (plugIn.extension != nullptr && !plugIn.extension->requests.empty()) {
    std::printf("  Table requests:\n");
    for (const auto& request : plugIn.extension->requests) {
      std::printf("    %-15s asked %-8s %s\n", request.table.c_str(), Hex(request.asked).c_str(),
                  request.served != 0 ? ("served " + Hex(request.served)).c_str() : "not served");
    }
  }
  // The later stages are shown only after a successful handshake; otherwise they would read as
  // further failures although the handshake is what went wrong.
  if (plugIn.handshakeSucceeded) {
    std::printf("  Export: %s\n", YesNo(plugIn.exported));
    std::printf("  Import and register: %s\n", YesNo(plugIn.imported));
    std::printf("  Init: %s\n", YesNo(plugIn.initialized));
  }
  if (!plugIn.error.empty()) std::printf("  Error: %s\n", plugIn.error.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // Saving compresses every new content stream through its own zlib stream, whose few
  // hundred kilobytes of tables come from the top of the heap and go back to it at once:
  // with the default threshold (128 KB) they are handed back to the system after each
  // stream and asked for again for the next. The same goes for a page's extracted
  // characters and words, several megabytes freed after each page: handed back, every
  // page of them faults in again for the next page. Up to 64 MB kept at the top stops both.
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
  // A page's extracted characters and words take a few megabytes, read and dropped page
  // after page: from the heap they reuse the same memory, where mapped afresh for every
  // page each of their pages faults in again.
  mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
  // A write past the file size limit (ulimit -f) is a failed write of that file, reported
  // and its temporary file removed, not the end of the process without a word.
  signal(SIGXFSZ, SIG_IGN);
  std::string folder = DefaultPlugInFolder(argv[0]);
  std::string command = "info";
  // Tells the default info from one that was typed. After a typed info the next word is a file,
  // even if it is called "content"; without it, "content" selects that command.
  bool infoGiven = false;
  std::string documentPath;
  std::string password;
  // Lets the commands receive a null pointer when no password option was used, instead of an empty
  // text.
  bool passwordGiven = false;
  std::vector<std::string> contentFiles;
  std::vector<std::string> batchArgs;
  int firstPage = 0;
  int lastPage = 0;
  int renderPage = 0;
  double renderDpi = 150;
  std::string renderOutput;
  ASUns32 handshake = kHandshakeV0200;
  // The table options change this shared manager as soon as they are parsed, which is before any
  // plug-in is loaded.
  auto& manager = qs::host::ExtensionManager::Instance();

  try {
    // After "--" every argument is a command or a file, even one that starts with "-".
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      // Takes the next argument and moves the loop index past it, so each option may call it only
      // once. A missing value throws, and the handler after the loop turns that into a message and
      // exit status 2.
      const auto value = [&]() -> std::string {
        if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
        return argv[++i];
      };
      if (!optionsEnded && arg == "--") {
        // Only the first "--" is dropped; a second one is taken as a command or file name.
        optionsEnded = true;
        continue;
      }
      // A lone "-" counts as an option too and is refused as unknown, but as the value of
      // --password-file it never gets here, since value() has already consumed it.
      const bool option = !optionsEnded && !arg.empty() && arg[0] == '-';
      if (!option) {
        // A command or a file: below.
      } else if (arg == "-h" || arg == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
      } else if (arg == "--plugins") {
        folder = value();
      } else if (arg == "--handshake") {
        if (!ParseVersion(value(), handshake)) return Fail("bad version for --handshake");
      } else if (arg == "--host-version") {
        const std::string text = value();
        int major = 0;
        int minor = 0;
        if (!qs::host::cli::ParseHostVersion(text, major, minor))
          return Fail("--host-version takes MAJOR or MAJOR.MINOR (e.g. 8 or 10.1), not \"" + text +
                      "\"");
        // ParseHostVersion allows at most 32767 for either part, so both fit the 16-bit type.
        qs::host::SetHostVersion(static_cast<ASInt16>(major), static_cast<ASInt16>(minor));
      } else if (arg == "--table") {
        const std::string spec = value();
        const auto eq = spec.find('=');
        ASUns32 version = 0;
        // The text is split at the first "=", and the version takes the same forms as for
        // --handshake.
        if (eq == std::string::npos || !ParseVersion(spec.substr(eq + 1), version))
          return Fail("--table takes NAME=VERSION, not \"" + spec + "\"");
        manager.SetOfferedVersion(spec.substr(0, eq), version);
      } else if (arg == "--without-table") {
        manager.RemoveTable(value());
      } else if (arg == "--pages") {
        if (!ParsePages(value(), firstPage, lastPage)) return Fail("--pages takes N or N-M");
      } else if (arg == "--page") {
        int last = 0;
        // Uses the range parser, then insists that both ends are equal: "4" gives 4 and 4 and
        // passes, "4-6" is refused.
        if (!ParsePages(value(), renderPage, last) || last != renderPage)
          return Fail("--page takes a page number N (from 1)");
      } else if (arg == "--dpi") {
        const std::string text = value();
        char* end = nullptr;
        renderDpi = std::strtod(text.c_str(), &end);
        // Written as a negated comparison so that "nan" fails as well. An empty text reads as 0
        // and "inf" is above the limit, so both are refused.
        if (*end != '\0' || !(renderDpi > 0) || renderDpi > 4800)
          return Fail("--dpi takes a resolution above 0 and up to 4800");
      } else if (arg == "--output") {
        renderOutput = value();
      } else if (arg == "--password") {
        password = value();
        passwordGiven = true;
      } else if (arg == "--password-file") {
        std::string error;
        if (!qs::host::cli::ReadPasswordFile(value(), password, error)) return Fail(error);
        passwordGiven = true;
      } else {
        return Fail("unknown option " + arg + " (see qshost --help)");
      }
      if (option) continue;
      // Both commands parse their own arguments: everything after the name is passed on untouched
      // and the loop ends. Options of qshost itself must therefore come before the name, and a
      // --help after it reaches the command.
      if ((arg == "batch" || arg == "dialog") && command == "info" && !infoGiven) {
        command = arg;
        batchArgs.assign(argv + i + 1, argv + argc);
        break;
      } else if ((arg == "content" || arg == "rewrite" || arg == "words" || arg == "render" ||
                  arg == "menus") &&
                 command == "info" && !infoGiven) {
        // The loop goes on after the command name, so options may stand before, between or after
        // its files.
        command = arg;
      } else if ((command == "render" || command == "menus") && contentFiles.empty()) {
        // Takes one file at most; a further word falls through the remaining branches and is
        // normally refused as an unknown command.
        contentFiles.push_back(arg);
      } else if ((command == "content" || command == "rewrite" || command == "words") &&
                 contentFiles.size() < (command == "rewrite" ? 2u : 1u)) {
        contentFiles.push_back(arg);
      } else if (arg == "info") {
        command = arg;
        infoGiven = true;
      } else if (infoGiven && documentPath.empty()) {
        // Reached only after a typed info, so a bare "qshost FILE.pdf" is refused rather than
        // reported as a document.
        documentPath = arg;
      } else {
        return Fail("unknown command " + arg + " (see qshost --help)");
      }
    }
  } catch (const HostError& e) {
    char text[256];
    qs::host::impl::ASGetErrorString(e.Code(), text, sizeof text);
    return Fail(std::string(text) + (e.Detail().empty() ? "" : " (" + e.Detail() + ")"));
  } catch (const std::exception& e) {
    return Fail(e.what());
  }

  // From here on just one command runs. Those before the plug-in report return on their own, and
  // each that needs plug-ins sets up its own host.
  if (command == "dialog") return qs::host::cli::RunDialog(folder, batchArgs);
  if (command == "batch")
    return qs::host::cli::RunBatch(folder, batchArgs, passwordGiven ? &password : nullptr);
  if (command == "menus")
    return qs::host::cli::RunMenus(folder, handshake, contentFiles.empty() ? "" : contentFiles[0],
                                   passwordGiven ? password.c_str() : nullptr);
  if (command == "render") {
    // A page of 0 means that --page was not given, because the parser accepts no such number.
    if (contentFiles.size() != 1 || renderPage == 0)
      return Fail("render needs FILE.pdf and --page N");
    return RunRenderCommand(contentFiles[0], renderPage, renderDpi, renderOutput,
                            passwordGiven ? password.c_str() : nullptr);
  }
  if (command == "content" || command == "rewrite" || command == "words") {
    // Catches too few files; the loop has already refused surplus ones. The page range is passed
    // on for all three commands, though rewrite takes no notice of it and handles the whole
    // document.
    if (contentFiles.size() != (command == "rewrite" ? 2u : 1u))
      return Fail(command == "rewrite" ? "rewrite needs IN.pdf and OUT.pdf"
                                       : command + " needs FILE.pdf");
    return RunContentCommand(command, contentFiles, firstPage, lastPage,
                             passwordGiven ? password.c_str() : nullptr);
  }
  // Returns before a host is created, so reading a document does not depend on the plug-in folder.
  if (!documentPath.empty())
    return ReportDocument(documentPath, passwordGiven ? password.c_str() : nullptr);

  // The host has no windows: the plug-ins' alerts are printed as they are shown.
  qs::host::EchoAlertsTo(stdout);
  qs::host::PlugInHost host;
  // Set before loading and init, so that the plug-ins are offered this version from the start.
  host.SetHandshakeVersion(handshake);
  try {
    host.LoadFolder(folder);
  } catch (const HostError& e) {
    // A folder that cannot be loaded ends the run with status 2, before any init is run.
    return Fail(e.Detail());
  }
  host.InitPlugIns();

  bool allLoaded = true;
  std::printf("Plug-in folder: %s\n", folder.c_str());
  for (const auto& plugIn : host.PlugIns()) {
    Report(*plugIn);
    // One failure is enough to make this false for good, but the loop carries on so that every
    // plug-in gets its report.
    allLoaded = allLoaded && plugIn->initialized;
  }
  // Quit has to come before the loop below, which reads the unload result of each plug-in.
  host.Quit();
  for (const auto& plugIn : host.PlugIns()) {
    // A plug-in that never initialized gets no unload line; its failure is already in the report
    // above.
    if (!plugIn->initialized) continue;
    std::printf("Unload %s: %s", std::filesystem::path(plugIn->path).filename().c_str(),
                YesNo(plugIn->unloaded));
    if (!plugIn->unloaded && !plugIn->error.empty()) std::printf(" (%s)", plugIn->error.c_str());
    std::printf("\n");
  }
  // Only a plug-in that did not initialize gives status 1. A failed unload is printed above but
  // does not change the exit status.
  if (!allLoaded) {
    std::fprintf(stderr, "qshost: not every plug-in loaded\n");
    return 1;
  }
  return 0;
}
