#pragma once
// What the desktop lends the window layer while a screen is shown: its clipboard, its way of
// opening a file or an address, and its printers. The GTK view (libqsgtk) registers itself
// here when it starts; without it (qshost, batch runs, most tests) the clipboard stays in the
// process, opening goes through xdg-open alone, and printing is answered from the common
// dialogs' script (platform/CommonDialogs.h).

#include <string>

#include <platform/Export.h>
#include <platform/Window.h>

struct PRINTDLGW;

namespace qs::platform {

// A printer the person chose in the desktop's print dialog, and how the job reaches it.
struct DesktopPrintJob {
  // The PDF file the printer context writes. For "Print to File" it is the file the person
  // named, and the job is done once it is written; otherwise a private file that
  // SendPrintJob hands to the printer and then removes.
  std::string output;
  bool toFile = false;
  void* printer = nullptr;  // the desktop's own record of the printer and its settings
  // The paper chosen, in tenths of a millimetre as printed (0: the printer context's own).
  int paperWidth = 0;
  int paperLength = 0;
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // ---- The clipboard (the display's, holding UTF-8 text) ----
  // True while what the display's clipboard holds came from this process (or it holds
  // nothing another program put there): the in-process clipboard is then the truth.
  virtual bool OwnsClipboard() = 0;
  // Whether another program's clipboard offers text.
  virtual bool ClipboardHasText() = 0;
  // Another program's clipboard text; false when there is none or it cannot be read.
  virtual bool ReadClipboardText(std::string& text) = 0;
  // Puts the text on the display's clipboard, for other programs.
  virtual void WriteClipboardText(const std::string& text) = 0;

  // ---- Opening ----
  // Opens the file (an absolute path) or the address with the program the desktop has for
  // it, or shows it in a window of its own; false with the reason when neither could be done.
  virtual bool Open(const std::string& target, std::string& failure) = 0;
  // Opens the file (an absolute path) with the program the desktop has for its type, and
  // only with one (never in a window of its own); false with the reason when it has none.
  virtual bool OpenInProgram(const std::string& path, std::string& failure) {
    failure = "the desktop has no program for it";
    (void)path;
    return false;
  }

  // ---- Printing ----
  // Shows the desktop's print dialog, modal to the request's owner, with the request's page
  // range; false when the person cancelled. On true the request holds the pages and copies
  // chosen, and `job` where the printer context writes.
  virtual bool ChoosePrinter(PRINTDLGW& request, DesktopPrintJob& job) = 0;
  // Sends the written PDF of a job to its printer (nothing for a job printed to a file);
  // false with the reason when the printer did not take it.
  virtual bool SendPrintJob(DesktopPrintJob& job, std::string& failure) = 0;
  // Forgets a job without printing it (its private file is removed).
  virtual void DropPrintJob(DesktopPrintJob& job) = 0;
};

// Registers (or with null, removes) the desktop; the caller keeps it alive meanwhile.
QS_PLATFORM_API void SetDesktop(Desktop* desktop);
// Null while no screen lends a desktop.
QS_PLATFORM_API Desktop* GetDesktop();

// Opens the file or address on the desktop when one is registered; false otherwise (then
// `failure` is empty) or when the desktop could not (then `failure` says why).
QS_PLATFORM_API bool OpenOnDesktop(const std::string& target, std::string& failure);

// Opens the file with the desktop's program for its type when a desktop is registered and
// has one; false otherwise (`failure` empty without a desktop, else why).
QS_PLATFORM_API bool OpenInDesktopProgram(const std::string& path, std::string& failure);

// The printer context PrintDlgW made for a job of the desktop's print dialog: after EndDoc
// (`written`) or AbortDoc, and before DeleteDC, the job is sent to its printer or dropped.
// True for any other context (nothing to do); false with the reason when the printer did not
// take the job.
QS_PLATFORM_API bool FinishPrintJob(HDC dc, bool written, std::string& failure);
// Keeps the job of a printer context until FinishPrintJob (PrintDlgW's part).
QS_PLATFORM_API void KeepPrintJob(HDC dc, const DesktopPrintJob& job);

}  // namespace qs::platform
