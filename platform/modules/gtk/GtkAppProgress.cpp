// Long work and its outcome in the application window of a window host: a strip above the
// status line with the step's text, a progress bar and a Cancel button, shown while the host
// works; and a message the user dismisses (a command's summary), shown under the pages. The
// message takes at most a few lines of the window: a longer one (a redaction's warnings) is
// scrolled inside it, so that neither the pages nor the status line are pushed away and the
// window never grows for it.
// While the strip shows, the menus, the toolbar and the page take no input: the host pumps
// the main context from its progress calls, so only Cancel may act. Work that goes on beside
// the window (a document being read on a thread of its own) shows the strip without that.
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "GtkViewInternal.h"

namespace qs::gtkview {

struct AppProgress {
  GtkWidget* strip = nullptr;
  GtkWidget* text = nullptr;
  GtkWidget* bar = nullptr;
  GtkWidget* cancel = nullptr;
  GtkWidget* message = nullptr;
  GtkWidget* messageScroll = nullptr;
  GtkWidget* messageText = nullptr;
  std::vector<GtkWidget*> blocked;
  bool cancelled = false;
  // The window's frame when the strip was shown: until a later frame, the strip is not laid
  // out and its Cancel is not where it will be.
  gint64 shownFrame = -1;
};

namespace {

// The most lines of text the message shows at once; the rest is scrolled to.
constexpr int kMessageLines = 8;

const char kProgressCss[] =
    "window.qs-app .qs-progress { padding: 4px 6px; border-top: 1px solid alpha(currentColor, "
    "0.15); }\n"
    "window.qs-app .qs-progress progressbar > trough { min-height: 8px; }\n"
    "window.qs-app .qs-progress progressbar > trough > progress { min-height: 8px; }\n"
    "window.qs-app .qs-message { padding: 4px 6px; background: alpha(@theme_selected_bg_color, "
    "0.15); border-top: 1px solid alpha(currentColor, 0.15); }\n";

}  // namespace

AppProgress* AttachProgress(GtkWidget* box, GtkWidget* messageAfter, GtkWidget* stripAfter,
                            std::vector<GtkWidget*> blocked) {
  static bool styled = false;
  if (!styled) {
    styled = true;
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kProgressCss, -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
  }
  auto* progress = new AppProgress;
  progress->blocked = std::move(blocked);

  // The message: its text (which may run to a few lines) and a button that closes it.
  progress->message = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_add_css_class(progress->message, "qs-message");
  progress->messageText = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(progress->messageText), 0.0f);
  gtk_label_set_wrap(GTK_LABEL(progress->messageText), TRUE);
  gtk_label_set_selectable(GTK_LABEL(progress->messageText), TRUE);
  gtk_widget_set_hexpand(progress->messageText, TRUE);
  gtk_widget_set_valign(progress->messageText, GTK_ALIGN_START);
  // The text's own height up to kMessageLines lines of its font, then a scroll bar.
  progress->messageScroll = gtk_scrolled_window_new();
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(progress->messageScroll), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(progress->messageScroll),
                                                   TRUE);
  PangoLayout* line = gtk_widget_create_pango_layout(progress->messageText, "Xg");
  int lineHeight = 0;
  pango_layout_get_pixel_size(line, nullptr, &lineHeight);
  g_object_unref(line);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(progress->messageScroll),
                                             std::max(lineHeight, 12) * kMessageLines);
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(progress->messageScroll),
                                progress->messageText);
  gtk_widget_set_hexpand(progress->messageScroll, TRUE);
  gtk_accessible_update_property(GTK_ACCESSIBLE(progress->messageScroll),
                                 GTK_ACCESSIBLE_PROPERTY_LABEL, "Result", -1);
  GtkWidget* close = gtk_button_new_from_icon_name("window-close-symbolic");
  gtk_widget_set_tooltip_text(close, "Close the message");
  gtk_accessible_update_property(GTK_ACCESSIBLE(close), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 "Close the message", -1);
  gtk_widget_set_valign(close, GTK_ALIGN_START);
  g_signal_connect(close, "clicked", G_CALLBACK(+[](GtkButton*, AppProgress* p) {
                     gtk_widget_set_visible(p->message, FALSE);
                   }),
                   progress);
  gtk_box_append(GTK_BOX(progress->message), progress->messageScroll);
  gtk_box_append(GTK_BOX(progress->message), close);
  gtk_widget_set_visible(progress->message, FALSE);
  gtk_box_insert_child_after(GTK_BOX(box), progress->message, messageAfter);

  // The strip: the step's text, the bar, Cancel.
  progress->strip = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_add_css_class(progress->strip, "qs-progress");
  progress->text = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(progress->text), 0.0f);
  gtk_label_set_ellipsize(GTK_LABEL(progress->text), PANGO_ELLIPSIZE_END);
  gtk_label_set_width_chars(GTK_LABEL(progress->text), 30);
  progress->bar = gtk_progress_bar_new();
  gtk_widget_set_hexpand(progress->bar, TRUE);
  gtk_widget_set_valign(progress->bar, GTK_ALIGN_CENTER);
  gtk_accessible_update_property(GTK_ACCESSIBLE(progress->bar), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 "Progress", -1);
  progress->cancel = gtk_button_new_with_mnemonic("_Cancel");
  g_signal_connect(progress->cancel, "clicked", G_CALLBACK(+[](GtkButton* button, AppProgress* p) {
                     p->cancelled = true;
                     gtk_widget_set_sensitive(GTK_WIDGET(button), FALSE);
                     gtk_label_set_text(GTK_LABEL(p->text), "Stopping...");
                   }),
                   progress);
  gtk_box_append(GTK_BOX(progress->strip), progress->text);
  gtk_box_append(GTK_BOX(progress->strip), progress->bar);
  gtk_box_append(GTK_BOX(progress->strip), progress->cancel);
  gtk_widget_set_visible(progress->strip, FALSE);
  gtk_box_insert_child_after(GTK_BOX(box), progress->strip, stripAfter);
  return progress;
}

void FreeProgress(AppProgress* progress) { delete progress; }

void BeginProgress(AppProgress* progress, const char* text, bool block) {
  if (progress == nullptr) return;
  progress->cancelled = false;
  gtk_widget_set_sensitive(progress->cancel, TRUE);
  gtk_label_set_text(GTK_LABEL(progress->text), text != nullptr ? text : "");
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress->bar), 0.0);
  for (GtkWidget* widget : progress->blocked) gtk_widget_set_sensitive(widget, !block);
  if (!gtk_widget_get_visible(progress->strip)) {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(gtk_widget_get_parent(progress->strip));
    progress->shownFrame = clock != nullptr ? gdk_frame_clock_get_frame_counter(clock) : -1;
  }
  gtk_widget_set_visible(progress->strip, TRUE);
}

void UpdateProgress(AppProgress* progress, double fraction, const char* text) {
  if (progress == nullptr || !gtk_widget_get_visible(progress->strip)) return;
  if (fraction < 0 || std::isnan(fraction))
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(progress->bar));
  else
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress->bar), std::min(fraction, 1.0));
  if (text != nullptr && !progress->cancelled) gtk_label_set_text(GTK_LABEL(progress->text), text);
}

void EndProgress(AppProgress* progress) {
  if (progress == nullptr) return;
  gtk_widget_set_visible(progress->strip, FALSE);
  for (GtkWidget* widget : progress->blocked) gtk_widget_set_sensitive(widget, TRUE);
}

bool ProgressCancelled(const AppProgress* progress) {
  return progress != nullptr && progress->cancelled;
}

GtkWidget* ProgressCancelButton(const AppProgress* progress) {
  if (progress == nullptr || !gtk_widget_get_visible(progress->strip)) return nullptr;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(progress->strip);
  if (clock == nullptr || gdk_frame_clock_get_frame_counter(clock) <= progress->shownFrame)
    return nullptr;
  return progress->cancel;
}

void ShowMessage(AppProgress* progress, const char* text) {
  if (progress == nullptr) return;
  const bool shown = text != nullptr && *text != '\0';
  gtk_label_set_text(GTK_LABEL(progress->messageText), shown ? text : "");
  // A new message is read from its start.
  GtkAdjustment* down =
      gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(progress->messageScroll));
  gtk_adjustment_set_value(down, gtk_adjustment_get_lower(down));
  gtk_widget_set_visible(progress->message, shown);
}

}  // namespace qs::gtkview
