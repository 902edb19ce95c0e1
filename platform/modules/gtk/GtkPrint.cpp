// The desktop's print dialog for the window layer's PrintDlgW (platform/Desktop.h): GTK's
// print dialog, modal to its owner, offering the printers the desktop knows and "Print to
// File" (a PDF). A printer gets the PDF the printer context wrote, as a GTK print job; a file
// is the PDF itself, written where the person said.
#include <glib/gstdio.h>
#include <gtk/gtkunixprint.h>

#include <algorithm>
#include <string>

#include "GtkDesktopInternal.h"

namespace qs::gtkview {
namespace {

// What a job for a printer keeps from the dialog until it is sent.
struct ChosenPrinter {
  GtkPrinter* printer = nullptr;
  GtkPrintSettings* settings = nullptr;
  GtkPageSetup* setup = nullptr;
  std::string title;
  // Each pointer that is set owns one reference, taken in ChoosePrinter; setup stays null when the
  // dialog gave none.
  ~ChosenPrinter() {
    if (printer != nullptr) g_object_unref(printer);
    if (settings != nullptr) g_object_unref(settings);
    if (setup != nullptr) g_object_unref(setup);
  }
};

// The pages the person asked for, into the request (PD_PAGENUMS with the first and the last
// page of the ranges), and the copies.
void TakePages(GtkPrintSettings* settings, PRINTDLGW& request) {
  // Cleared first, so that both early returns below leave a request for the whole document.
  request.Flags &= ~PD_PAGENUMS;
  request.nCopies = static_cast<WORD>(std::max(1, gtk_print_settings_get_n_copies(settings)));
  if (gtk_print_settings_get_print_pages(settings) != GTK_PRINT_PAGES_RANGES) return;
  int count = 0;
  GtkPageRange* ranges = gtk_print_settings_get_page_ranges(settings, &count);
  if (ranges == nullptr || count <= 0) {
    g_free(ranges);
    return;
  }
  // The request holds a single span, so several ranges become the one that encloses them: pages
  // 2-4 and 7-9 arrive as 1..3 and 6..8, giving first 1 and last 8.
  int first = ranges[0].start;
  int last = ranges[0].end;
  for (int i = 1; i < count; ++i) {
    first = std::min(first, ranges[i].start);
    last = std::max(last, ranges[i].end);
  }
  g_free(ranges);
  request.Flags |= PD_PAGENUMS;
  // GTK counts pages from 0 and PRINTDLGW from 1, so 1 and 8 become 2 and 9.
  request.nFromPage = static_cast<WORD>(first + 1);
  request.nToPage = static_cast<WORD>(last + 1);
}

}  // namespace

// Runs the dialog to its end and returns true only with a usable destination in the job: either
// toFile with the chosen path, or a ChosenPrinter with a temporary PDF path. In the second case
// the job owns both until SendPrintJob or DropPrintJob releases them.
bool ChoosePrinter(PRINTDLGW& request, qs::platform::DesktopPrintJob& job) {
  GtkWindow* parent = WindowOver(request.hwndOwner);
  const HeldDialog held(gtk_print_unix_dialog_new("Print", parent));
  GtkWidget* dialog = held.get();
  GtkPrintUnixDialog* print = GTK_PRINT_UNIX_DIALOG(dialog);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // The printer context makes a PDF: "Print to File" offers that format alone.
  gtk_print_unix_dialog_set_manual_capabilities(
      print, static_cast<GtkPrintCapabilities>(GTK_PRINT_CAPABILITY_PAGE_SET |
                                               GTK_PRINT_CAPABILITY_COPIES |
                                               GTK_PRINT_CAPABILITY_GENERATE_PDF));
  GtkPrintSettings* initial = gtk_print_settings_new();
  gtk_print_settings_set(initial, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_unix_dialog_set_settings(print, initial);
  g_object_unref(initial);
  // The handler is a plain function without captures, so the answer reaches it through the data
  // pointer. It may live on the stack because the loop below does not leave before done is set.
  struct Answer {
    bool done = false;
    int response = GTK_RESPONSE_CANCEL;
  } answer;
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, int response, gpointer data) {
                     auto* a = static_cast<Answer*>(data);
                     a->response = response;
                     a->done = true;
                   }),
                   &answer);
  gtk_window_present(GTK_WINDOW(dialog));
  while (!answer.done) g_main_context_iteration(nullptr, TRUE);
  gtk_widget_hide(dialog);
  bool chosen = false;
  if (answer.response == GTK_RESPONSE_OK) {
    GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(print);
    GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(print);
    GtkPageSetup* setup = gtk_print_unix_dialog_get_page_setup(print);
    if (printer != nullptr && settings != nullptr) {
      TakePages(settings, request);
      if (setup != nullptr) {
        // Millimetres become tenths: 210 mm is stored as 2100.
        job.paperWidth = static_cast<int>(gtk_page_setup_get_paper_width(setup, GTK_UNIT_MM) * 10);
        job.paperLength =
            static_cast<int>(gtk_page_setup_get_paper_height(setup, GTK_UNIT_MM) * 10);
        // GTK's paper width and height already follow the orientation. Swapping them back gives
        // the sheet itself: landscape A4 reads as 2970 by 2100 and is stored as 2100 by 2970.
        if (gtk_page_setup_get_orientation(setup) == GTK_PAGE_ORIENTATION_LANDSCAPE)
          std::swap(job.paperWidth, job.paperLength);
      }
      const char* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
      // The output URI counts only for a virtual printer; a real one takes the temporary file
      // below even if its settings carry a URI.
      gchar* file = uri != nullptr && gtk_printer_is_virtual(printer)
                        ? g_filename_from_uri(uri, nullptr, nullptr)
                        : nullptr;
      if (file != nullptr) {
        job.toFile = true;
        job.output = file;
        g_free(file);
        chosen = true;
      } else {
        gchar* path = nullptr;
        // This creates the file and so reserves its name. Only the path is needed, hence the
        // immediate close; on failure the handle is -1 and chosen stays false.
        const int handle = g_file_open_tmp("qs-print-XXXXXX.pdf", &path, nullptr);
        if (handle >= 0) {
          g_close(handle, nullptr);
          // The job outlives this function, so it takes references of its own.
          auto* kept = new ChosenPrinter;
          kept->printer = GTK_PRINTER(g_object_ref(printer));
          kept->settings = GTK_PRINT_SETTINGS(g_object_ref(settings));
          kept->setup = setup != nullptr ? GTK_PAGE_SETUP(g_object_ref(setup)) : nullptr;
          job.printer = kept;
          job.output = path;
          chosen = true;
        }
        g_free(path);
      }
    }
    // The settings came with a reference to give back; the printer and the setup are only borrowed
    // from the dialog.
    if (settings != nullptr) g_object_unref(settings);
  }
  return chosen;
}

// A file job is already finished, as its PDF lies where it was asked for. A printer job is dropped
// at the end whether or not it was sent, so it cannot be sent again from the same DesktopPrintJob.
bool SendPrintJob(qs::platform::DesktopPrintJob& job, std::string& failure) {
  auto* kept = static_cast<ChosenPrinter*>(job.printer);
  if (job.toFile || kept == nullptr) return true;
  // Either branch yields one reference of our own, which makes the single unref below right for
  // both.
  GtkPageSetup* setup =
      kept->setup != nullptr ? GTK_PAGE_SETUP(g_object_ref(kept->setup)) : gtk_page_setup_new();
  GtkPrintJob* print = gtk_print_job_new("Quillshade", kept->printer, kept->settings, setup);
  g_object_unref(setup);
  GError* error = nullptr;
  bool sent = false;
  if (gtk_print_job_set_source_file(print, job.output.c_str(), &error)) {
    struct Sending {
      bool done = false;
      std::string failure;
    };
    // On the heap, because the callback can come after the wait has given up. It is deleted only
    // once done is set; after a timeout it stays, so that a late answer still has somewhere to
    // write.
    auto* sending = new Sending;
    gtk_print_job_send(
        print,
        +[](GtkPrintJob*, gpointer data, const GError* problem) {
          auto* s = static_cast<Sending*>(data);
          if (problem != nullptr) s->failure = problem->message;
          s->done = true;
        },
        sending, +[](gpointer) {});
    if (LoopUntil(sending->done, 60)) {
      sent = sending->failure.empty();
      failure = sending->failure;
      delete sending;
    } else {
      failure = "the printer did not answer";
    }
  } else {
    failure = error != nullptr ? error->message : "the printer does not take the job";
  }
  g_clear_error(&error);
  g_object_unref(print);
  DropPrintJob(job);
  return sent;
}

// Only a printer job has a ChosenPrinter, so the file a person chose to print to is never unlinked
// here. The null left in job.printer makes a second call do nothing.
void DropPrintJob(qs::platform::DesktopPrintJob& job) {
  auto* kept = static_cast<ChosenPrinter*>(job.printer);
  if (kept != nullptr) {
    g_unlink(job.output.c_str());
    delete kept;
  }
  job.printer = nullptr;
}

}  // namespace qs::gtkview
