// The desktop's own choosers and prompts (platform/GtkModule.h, GtkChooserTable): GTK's file
// chooser for files and folders, its colour chooser and a password prompt, each modal to the
// window of its owner and run in a nested loop of GLib's main context until answered.
#include <errno.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include <platform/LeakCheck.h>

#include "GtkViewInternal.h"

namespace {

using qs::platform::GtkChosenProc;
using qs::platform::GtkFileRequest;

// Holds the one callback that is told when a chooser is up, and the argument handed back to it.
// Both fields are replaced together by WhenShown; a null function means nobody is told.
struct ShownHook {
  void (*shown)(void* data) = nullptr;
  void* data = nullptr;
};
ShownHook gShownHook;

// Tells the hook once the chooser just shown is on the screen (its first frame drawn).
void TellWhenShown() {
  // Without a hook no timer is started at all.
  if (gShownHook.shown == nullptr) return;
  // The timer goes on the default main context, the same one Wait iterates, so it can fire while
  // the nested loop is still waiting for the answer.
  g_timeout_add(
      300,
      +[](gpointer) -> gboolean {
        // The hook is read again here because it may have been cleared or replaced during the 300
        // ms. Answering the dialog does not cancel the timer, so the hook must not assume that the
        // dialog is still open.
        if (gShownHook.shown != nullptr) gShownHook.shown(gShownHook.data);
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

// The response a dialog gave, once it gave one.
struct Answer {
  bool done = false;
  int response = GTK_RESPONSE_CANCEL;
};

// Each iteration blocks until some source is ready, so waiting does not spin. The loop serves the
// whole default context: timers and events of other windows run inside it, and callers must expect
// other code to run before this returns.
void Wait(const Answer& answer) {
  while (!answer.done) g_main_context_iteration(nullptr, TRUE);
}

// Serves both the file chooser and the colour chooser, whose "response" signals pass the same
// arguments; the sender is taken as a plain GObject because the two are of different types.
void OnResponse(GObject*, int response, Answer* answer) {
  answer->response = response;
  answer->done = true;
}

// One filter of the chooser; Windows' "*.*" is every file.
void AddFilter(GtkFileChooser* chooser, const char* name, const char* patterns) {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, name);
  // Null patterns let every file through, while an empty string yields a filter without patterns.
  std::string list = patterns != nullptr ? patterns : "*";
  std::size_t start = 0;
  // Walks the pieces between semicolons. For "*.jpg; *.png" (12 characters) the first piece ends
  // at 5 and start becomes 6; the second runs to 12 and, trimmed, is "*.png"; start is then 13 and
  // the loop ends.
  while (start <= list.size()) {
    std::size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string pattern = list.substr(start, end - start);
    // A piece made of spaces alone has no first other character, so the erase removes all of it
    // and the check for an empty pattern skips it.
    pattern.erase(0, pattern.find_first_not_of(' '));
    pattern.erase(pattern.find_last_not_of(' ') + 1);
    // As a glob "*.*" would miss names without a dot, such as "Makefile".
    if (pattern == "*.*") pattern = "*";
    if (!pattern.empty()) gtk_file_filter_add_pattern(filter, pattern.c_str());
    start = end + 1;
  }
  gtk_file_chooser_add_filter(chooser, filter);
  // The chooser holds its own reference to the filter by now.
  g_object_unref(filter);
}

// Hands over the local path of one file. A file without one, such as a remote location, is passed
// over in silence. The string is freed as soon as the callback returns, so the callback must copy
// what it wants to keep.
void GivePath(GFile* file, GtkChosenProc chosen, void* data) {
  if (file == nullptr) return;
  if (char* path = g_file_get_path(file)) {
    chosen(data, path);
    g_free(path);
  }
}

// Returns -1 when the chooser cannot be run, 0 when it was dismissed and 1 when it was accepted.
// The paths arrive through the callback before the return, one call for each file that has a local
// path, so 1 does not by itself promise a call.
std::int32_t ChooseFiles(const GtkFileRequest* request, GtkChosenProc chosen, void* data) {
  if (request == nullptr || chosen == nullptr || !qs::gtkview::ViewStarted()) return -1;
  // The chooser keeps what it read (the desktop's recent files, the quark table it grows) for
  // the process: not leaks.
  const qs::platform::LeakCheckPause pause;
  // Opening is the fallback: an action that is neither save nor folder ends up here too.
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* title = "Open File";
  const char* accept = "_Open";
  if (request->action == qs::platform::kGtkChooseSave) {
    action = GTK_FILE_CHOOSER_ACTION_SAVE;
    title = "Save File";
    accept = "_Save";
  } else if (request->action == qs::platform::kGtkChooseFolder) {
    action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    title = "Choose Folder";
    accept = "_Select";
  }
  if (request->title != nullptr && request->title[0] != '\0') title = request->title;
  // The chooser notes the files chosen among the desktop's recent files, under the program's
  // name and command; without them GLib writes an entry it cannot read back (and crashes).
  if (g_get_prgname() == nullptr) g_set_prgname(program_invocation_short_name);
  if (g_get_application_name() == nullptr) g_set_application_name("Quillshade");
  GtkWindow* over = qs::gtkview::WindowOver(request->owner);
  // The native chooser is a plain object, not a widget, so the reference made here has to be
  // dropped by hand at the end.
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(title, over, action, accept, "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  for (std::int32_t i = 0; i < request->filterCount; ++i)
    AddFilter(chooser, request->filters[i].name, request->filters[i].patterns);
  if (request->folder != nullptr && request->folder[0] != '\0') {
    GFile* folder = g_file_new_for_path(request->folder);
    // No error is asked for: if the folder cannot be set, the chooser still opens, in a place of
    // its own choice.
    gtk_file_chooser_set_current_folder(chooser, folder, nullptr);
    g_object_unref(folder);
  }
  if (action == GTK_FILE_CHOOSER_ACTION_SAVE && request->name != nullptr)
    gtk_file_chooser_set_current_name(chooser, request->name);
  if (action == GTK_FILE_CHOOSER_ACTION_OPEN)
    gtk_file_chooser_set_select_multiple(chooser, request->multiple);
  Answer answer;
  // The handler writes into this stack frame, which stays valid because Wait does not return
  // before the answer is in.
  g_signal_connect(native, "response", G_CALLBACK(&OnResponse), &answer);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
  TellWhenShown();
  Wait(answer);
  const bool accepted = answer.response == GTK_RESPONSE_ACCEPT;
  if (accepted && request->multiple && action == GTK_FILE_CHOOSER_ACTION_OPEN) {
    GListModel* files = gtk_file_chooser_get_files(chooser);
    // Each item comes with a reference of its own, released after its path was given, and the list
    // itself is released after the loop.
    for (guint i = 0; files != nullptr && i < g_list_model_get_n_items(files); ++i) {
      auto* file = static_cast<GFile*>(g_list_model_get_item(files, i));
      GivePath(file, chosen, data);
      g_object_unref(file);
    }
    if (files != nullptr) g_object_unref(files);
  } else if (accepted) {
    GFile* file = gtk_file_chooser_get_file(chooser);
    GivePath(file, chosen, data);
    if (file != nullptr) g_object_unref(file);
  }
  // Comes after the chosen files were read from the chooser. Destroying takes the dialog down, but
  // the object lives until the reference is dropped on the next line.
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(native));
  g_object_unref(native);
  return accepted ? 1 : 0;
}

// The colour goes both ways: it is the one first selected, and it is overwritten only when the
// user confirms. The results are the same as for ChooseFiles: -1, 0 or 1.
std::int32_t ChooseColor(HWND owner, const char* title, std::uint32_t* color) {
  if (color == nullptr || !qs::gtkview::ViewStarted()) return -1;
  const qs::gtkview::HeldDialog held(
      gtk_color_chooser_dialog_new(title != nullptr && title[0] != '\0' ? title : "Choose a Colour",
                                   qs::gtkview::WindowOver(owner)));
  GtkWidget* dialog = held.get();
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(dialog), FALSE);
  // Red sits in the lowest byte, then green, then blue. 0x000080FF starts as red 1.0, green
  // 128/255 (about 0.502) and blue 0.
  const GdkRGBA initial{static_cast<float>(*color & 0xff) / 255.0f,
                        static_cast<float>((*color >> 8) & 0xff) / 255.0f,
                        static_cast<float>((*color >> 16) & 0xff) / 255.0f, 1.0f};
  gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &initial);
  Answer answer;
  g_signal_connect(dialog, "response", G_CALLBACK(&OnResponse), &answer);
  gtk_window_present(GTK_WINDOW(dialog));
  TellWhenShown();
  Wait(answer);
  // GTK's colour dialog confirms with OK, where the file chooser answers ACCEPT.
  const bool chosen = answer.response == GTK_RESPONSE_OK;
  if (chosen) {
    GdkRGBA picked{};
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &picked);
    // Rounding, not truncating, brings an untouched colour back unchanged: 128/255 times 255 may
    // land a hair below 128. The clamp keeps each channel within its 8 bits.
    const auto byte = [](float value) {
      return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
    };
    *color = byte(picked.red) | (byte(picked.green) << 8) | (byte(picked.blue) << 16);
  }
  return chosen ? 1 : 0;
}

// The prompt for a document's password: what it is for, why it is asked again, the password
// (hidden, with the eye to show it), Cancel and Unlock (Return).
std::int32_t AskPassword(HWND owner, const char* title, const char* text, const char* reason,
                         GtkChosenProc given, void* data) {
  if (given == nullptr || !qs::gtkview::ViewStarted()) return -1;
  const qs::gtkview::HeldDialog held(gtk_window_new());
  GtkWidget* window = held.get();
  gtk_widget_add_css_class(window, "qs-dialog");
  gtk_window_set_titlebar(GTK_WINDOW(window), gtk_header_bar_new());
  gtk_window_set_title(GTK_WINDOW(window),
                       title != nullptr && title[0] != '\0' ? title : "Password Required");
  gtk_window_set_modal(GTK_WINDOW(window), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  if (GtkWindow* over = qs::gtkview::WindowOver(owner))
    gtk_window_set_transient_for(GTK_WINDOW(window), over);
  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_margin_start(content, 18);
  gtk_widget_set_margin_end(content, 18);
  gtk_widget_set_margin_top(content, 14);
  gtk_widget_set_margin_bottom(content, 14);
  GtkWidget* label = gtk_label_new(text != nullptr ? text : "");
  gtk_label_set_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 50);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_box_append(GTK_BOX(content), label);
  if (reason != nullptr && reason[0] != '\0') {
    GtkWidget* why = gtk_label_new(reason);
    gtk_label_set_wrap(GTK_LABEL(why), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(why), 50);
    gtk_label_set_xalign(GTK_LABEL(why), 0.0f);
    gtk_widget_add_css_class(why, "error");
    gtk_box_append(GTK_BOX(content), why);
  }
  GtkWidget* entry = gtk_password_entry_new();
  gtk_password_entry_set_show_peek_icon(GTK_PASSWORD_ENTRY(entry), TRUE);
  // The entry has no visible label, so assistive tools get its name here; -1 ends the argument
  // list.
  gtk_accessible_update_property(GTK_ACCESSIBLE(entry), GTK_ACCESSIBLE_PROPERTY_LABEL, "Password",
                                 -1);
  gtk_box_append(GTK_BOX(content), entry);
  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_halign(buttons, GTK_ALIGN_END);
  GtkWidget* cancel = gtk_button_new_with_mnemonic("_Cancel");
  GtkWidget* unlock = gtk_button_new_with_mnemonic("_Unlock Document");
  gtk_widget_add_css_class(unlock, "suggested-action");
  gtk_box_append(GTK_BOX(buttons), cancel);
  gtk_box_append(GTK_BOX(buttons), unlock);
  gtk_box_append(GTK_BOX(content), buttons);
  gtk_window_set_child(GTK_WINDOW(window), content);
  // Return reaches this button when the focus is on a widget that passes it to the default. The
  // password entry does not do so by itself, hence its own "activate" handler below.
  gtk_window_set_default_widget(GTK_WINDOW(window), unlock);

  // The four handlers below all end the same wait: the Unlock button and Return in the entry
  // accept, the Cancel button and closing the window cancel.
  Answer answer;
  g_signal_connect(unlock, "clicked", G_CALLBACK(+[](GtkButton*, Answer* to) {
                     to->response = GTK_RESPONSE_ACCEPT;
                     to->done = true;
                   }),
                   &answer);
  g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkPasswordEntry*, Answer* to) {
                     to->response = GTK_RESPONSE_ACCEPT;
                     to->done = true;
                   }),
                   &answer);
  g_signal_connect(cancel, "clicked", G_CALLBACK(+[](GtkButton*, Answer* to) {
                     to->response = GTK_RESPONSE_CANCEL;
                     to->done = true;
                   }),
                   &answer);
  g_signal_connect(window, "close-request", G_CALLBACK(+[](GtkWindow*, Answer* to) {
                     to->response = GTK_RESPONSE_CANCEL;
                     to->done = true;
                     // TRUE keeps GTK from destroying the window itself, since the code after Wait
                     // still uses it.
                     return TRUE;
                   }),
                   &answer);
  qs::gtkview::CloseOnEscape(window);
  gtk_window_present(GTK_WINDOW(window));
  gtk_widget_grab_focus(entry);
  TellWhenShown();
  Wait(answer);
  const bool accepted = answer.response == GTK_RESPONSE_ACCEPT;
  // The text belongs to the entry, so the callback must copy it before returning. An empty
  // password is passed on as well; a cancelled prompt makes no call.
  if (accepted) given(data, gtk_editable_get_text(GTK_EDITABLE(entry)));
  return accepted ? 1 : 0;
}

void WhenShown(void (*shown)(void* data), void* data) { gShownHook = {shown, data}; }

}  // namespace

namespace qs::gtkview {

// The entries are matched by position, so their order must follow the fields of GtkChooserTable,
// with the table's size in bytes first.
const qs::platform::GtkChooserTable kChooserTable = {
    sizeof(qs::platform::GtkChooserTable), &ChooseFiles, &ChooseColor, &AskPassword, &WhenShown,
};

}  // namespace qs::gtkview
