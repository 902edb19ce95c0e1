// The display's clipboard and launcher for the window layer (platform/Desktop.h). The
// clipboard holds UTF-8 text both ways; reading another program's text waits in GLib's loop
// for the answer (at most a few seconds). A file the desktop has no program for is shown in
// a window of its own: an HTML file (the redaction log) as its text.
#include <glib/gstdio.h>

#include <cstring>
#include <string>
#include <thread>

#include "GtkDesktopInternal.h"
#include "GtkViewInternal.h"

namespace qs::gtkview {
namespace {

// The thread that runs GTK: the desktop answers there alone (another thread keeps to the
// window layer's own clipboard, xdg-open and the scripted print dialog).
std::thread::id gGtkThread;

bool OnGtkThread() { return std::this_thread::get_id() == gGtkThread; }

GdkClipboard* DisplayClipboard() {
  if (!OnGtkThread()) return nullptr;
  GdkDisplay* display = gdk_display_get_default();
  return display != nullptr ? gdk_display_get_clipboard(display) : nullptr;
}

// The text of an HTML page as a reader sees it: tags left out, a line break for the
// elements that end a line, the character references replaced.
std::string TextOfHtml(const std::string& html) {
  std::string text;
  for (std::size_t at = 0; at < html.size();) {
    if (html[at] == '<') {
      const std::size_t end = html.find('>', at);
      if (end == std::string::npos) break;
      std::string tag = html.substr(at + 1, end - at - 1);
      for (char& c : tag) c = static_cast<char>(g_ascii_tolower(c));
      const std::string name = tag.substr(0, tag.find_first_of(" \t\r\n/", tag[0] == '/' ? 1 : 0));
      for (const char* breaking : {"br", "/p", "/tr", "/h1", "/h2", "/h3", "/div", "/li", "/title"})
        if (name == breaking) text += '\n';
      if (name == "/td" || name == "/th") text += '\t';
      // What a script or a style holds is not text.
      for (const char* hidden : {"script", "style"}) {
        if (name != hidden) continue;
        const std::size_t close = html.find(std::string("</") + hidden, end);
        at = close == std::string::npos ? html.size() : close;
        break;
      }
      if (name != "script" && name != "style") at = end + 1;
      continue;
    }
    if (html[at] == '&') {
      const std::size_t semi = html.find(';', at);
      if (semi != std::string::npos && semi - at <= 10) {
        const std::string entity = html.substr(at + 1, semi - at - 1);
        gunichar c = 0;
        if (entity == "amp")
          c = '&';
        else if (entity == "lt")
          c = '<';
        else if (entity == "gt")
          c = '>';
        else if (entity == "quot")
          c = '"';
        else if (entity == "apos")
          c = '\'';
        else if (entity == "nbsp")
          c = ' ';
        else if (entity.size() > 1 && entity[0] == '#')
          c = static_cast<gunichar>(entity[1] == 'x' || entity[1] == 'X'
                                        ? std::strtoul(entity.c_str() + 2, nullptr, 16)
                                        : std::strtoul(entity.c_str() + 1, nullptr, 10));
        if (c != 0 && g_unichar_validate(c)) {
          char utf8[8] = {};
          text.append(utf8, static_cast<std::size_t>(g_unichar_to_utf8(c, utf8)));
          at = semi + 1;
          continue;
        }
      }
    }
    const char c = html[at++];
    if (c == '\r') continue;
    // Runs of white space in the page read as one space.
    if (c == '\n' || c == '\t' || c == ' ') {
      if (!text.empty() && text.back() != ' ' && text.back() != '\n' && text.back() != '\t')
        text += ' ';
      continue;
    }
    text += c;
  }
  return text;
}

// Shows a text file (an HTML page as its text) in a window of its own.
bool ShowInWindow(const std::string& path, std::string& failure) {
  gchar* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(path.c_str(), &contents, &length, &error)) {
    failure = error != nullptr ? error->message : "the file cannot be read";
    g_clear_error(&error);
    return false;
  }
  std::string text(contents, length);
  g_free(contents);
  if (!g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)) {
    failure = "the file is not text the desktop can show";
    return false;
  }
  gchar* lower = g_ascii_strdown(path.c_str(), -1);
  const bool html = g_str_has_suffix(lower, ".htm") || g_str_has_suffix(lower, ".html");
  g_free(lower);
  if (html) text = TextOfHtml(text);
  GtkWidget* window = gtk_window_new();
  gchar* name = g_path_get_basename(path.c_str());
  gtk_window_set_title(GTK_WINDOW(window), name);
  g_free(name);
  gtk_window_set_default_size(GTK_WINDOW(window), 720, 560);
  GtkWidget* view = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(view), 8);
  gtk_text_view_set_right_margin(GTK_TEXT_VIEW(view), 8);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), text.c_str(),
                           static_cast<int>(text.size()));
  GtkWidget* scrolled = gtk_scrolled_window_new();
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), view);
  gtk_window_set_child(GTK_WINDOW(window), scrolled);
  gtk_window_present(GTK_WINDOW(window));
  return true;
}

class GtkDesktop final : public qs::platform::Desktop {
 public:
  bool OwnsClipboard() override {
    GdkClipboard* clipboard = DisplayClipboard();
    if (clipboard == nullptr || gdk_clipboard_is_local(clipboard)) return true;
    GdkContentFormats* formats = gdk_clipboard_get_formats(clipboard);
    return formats == nullptr || (gdk_content_formats_get_gtypes(formats, nullptr) == nullptr &&
                                  gdk_content_formats_get_mime_types(formats, nullptr) == nullptr);
  }

  bool ClipboardHasText() override {
    GdkClipboard* clipboard = DisplayClipboard();
    if (clipboard == nullptr) return false;
    GdkContentFormats* formats = gdk_content_formats_union_deserialize_gtypes(
        gdk_content_formats_ref(gdk_clipboard_get_formats(clipboard)));
    const bool text = gdk_content_formats_contain_gtype(formats, G_TYPE_STRING) != FALSE;
    gdk_content_formats_unref(formats);
    return text;
  }

  bool ReadClipboardText(std::string& text) override {
    GdkClipboard* clipboard = DisplayClipboard();
    if (clipboard == nullptr || !ClipboardHasText()) return false;
    struct Reading {
      bool done = false;
      bool read = false;
      std::string text;
    };
    auto* reading = new Reading;
    gdk_clipboard_read_text_async(
        clipboard, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          auto* r = static_cast<Reading*>(data);
          char* got = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
          if (got != nullptr) {
            r->text = got;
            r->read = true;
            g_free(got);
          }
          r->done = true;
        },
        reading);
    if (!LoopUntil(reading->done, 5)) return false;  // the answer comes later: `reading` stays
    const bool read = reading->read;
    text = std::move(reading->text);
    delete reading;
    return read;
  }

  void WriteClipboardText(const std::string& text) override {
    if (GdkClipboard* clipboard = DisplayClipboard())
      gdk_clipboard_set_text(clipboard, text.c_str());
  }

  bool Open(const std::string& target, std::string& failure) override {
    const bool isFile = !target.empty() && target[0] == '/';
    if (Launch(target, isFile, failure)) return true;
    // No program takes it: a file is shown in a window of its own.
    return isFile && OnGtkThread() && ShowInWindow(target, failure);
  }

  bool OpenInProgram(const std::string& path, std::string& failure) override {
    if (path.empty() || path[0] != '/') {
      failure = "the path " + path + " is not absolute";
      return false;
    }
    return Launch(path, true, failure);
  }

  // Starts the desktop's program for the file or address.
  static bool Launch(const std::string& target, bool isFile, std::string& failure) {
    if (!OnGtkThread()) return false;
    gchar* uri =
        isFile ? g_filename_to_uri(target.c_str(), nullptr, nullptr) : g_strdup(target.c_str());
    if (uri == nullptr) {
      failure = "the path " + target + " cannot be opened";
      return false;
    }
    GdkDisplay* display = gdk_display_get_default();
    GdkAppLaunchContext* context =
        display != nullptr ? gdk_display_get_app_launch_context(display) : nullptr;
    GError* error = nullptr;
    const bool launched =
        g_app_info_launch_default_for_uri(
            uri, context != nullptr ? G_APP_LAUNCH_CONTEXT(context) : nullptr, &error) != FALSE;
    if (context != nullptr) g_object_unref(context);
    g_free(uri);
    if (launched) return true;
    failure = error != nullptr ? error->message : "the desktop has no program for it";
    g_clear_error(&error);
    return false;
  }

  bool ChoosePrinter(PRINTDLGW& request, qs::platform::DesktopPrintJob& job) override {
    return OnGtkThread() && qs::gtkview::ChoosePrinter(request, job);
  }
  bool SendPrintJob(qs::platform::DesktopPrintJob& job, std::string& failure) override {
    if (!OnGtkThread()) {
      failure = "the printer can only be reached from the window's thread";
      DropPrintJob(job);
      return false;
    }
    return qs::gtkview::SendPrintJob(job, failure);
  }
  void DropPrintJob(qs::platform::DesktopPrintJob& job) override { qs::gtkview::DropPrintJob(job); }
};

}  // namespace

void LendDesktop() {
  gGtkThread = std::this_thread::get_id();
  static GtkDesktop* desktop = new GtkDesktop;  // lives as long as the process
  qs::platform::SetDesktop(desktop);
}

bool LoopUntil(const bool& done, int seconds) {
  const gint64 until = g_get_monotonic_time() + static_cast<gint64>(seconds) * G_USEC_PER_SEC;
  while (!done && g_get_monotonic_time() < until) {
    GSource* wake = g_timeout_source_new(50);
    g_source_set_callback(
        wake, +[](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(wake, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    g_source_destroy(wake);
    g_source_unref(wake);
  }
  return done;
}

}  // namespace qs::gtkview
