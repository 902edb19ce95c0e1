// Long work in qsview's window, driven with the real pointer: a redaction of a 1,000-page
// document shows its progress strip (the step's text, a bar, Cancel) while it runs, the
// window keeps being drawn, and a click on Cancel stops it with nothing written: no saved
// file, the document's own file as it was, no temporary file left behind. A file that is
// slow to read is read beside the window, and Cancel stops that too.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "WindowTestKit.h"

namespace qsview_progress_test {

using namespace window_test;

int RunShell(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the X screen shows, as a PNG.
bool CaptureScreen(const fs::path& path) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, root, &attributes);
  XImage* image =
      XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  bool written = false;
  if (image != nullptr) {
    cairo_surface_t* out =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, attributes.width, attributes.height);
    unsigned char* data = cairo_image_surface_get_data(out);
    const int stride = cairo_image_surface_get_stride(out);
    for (int y = 0; y < attributes.height; ++y)
      for (int x = 0; x < attributes.width; ++x)
        reinterpret_cast<std::uint32_t*>(data + y * stride)[x] =
            static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xffffff);
    cairo_surface_mark_dirty(out);
    written = cairo_surface_write_to_png(out, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(out);
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return written;
}

TEST(QsviewProgress, CancelStopsALongRedactionWithNothingWritten) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  if (!HaveTools("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const fs::path folder =
      fs::temp_directory_path() / ("qsview-progress-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path document = folder / "long.pdf";
  WriteLongDocument(document, 1000);
  const std::string before = ReadFile(document);
  // Every word marked on every page, then the marks redacted (each pass asks its pages first).
  const fs::path script = folder / "redact.txt";
  std::ofstream(script) << "answer OK\nitem KRVN:QuillshadeMarkupAllText\n"
                           "answer OK\nitem KRVN:QuillshadeExecute\n";
  // The redaction goes into a copy (the settings' default) or into the document itself; a
  // stopped one leaves neither a half-made copy open nor the document half redacted in
  // memory, where a later save could write it: the copy is dropped, the document shown
  // again from its file (the marks made before, never saved, go with it, and it says so).
  const struct {
    const char* name;
    const char* settings;  // the last-used settings; none: the defaults
    const char* outcome;
  } cases[] = {
      {"into a copy", nullptr, "was stopped: nothing was changed"},
      {"in place",
       "QSCAB 1\n\"LastSettings\" = cab {\n  \"CreateNewDocument\" = bool false\n}\nEND\n",
       "was stopped: the document is shown as last saved (the changes not saved before it are "
       "gone)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path user = folder / c.name;
    for (const char* sub : {"tmp", "config", "data/Korvane/Quillshade"})
      fs::create_directories(user / sub);
    if (c.settings != nullptr)
      std::ofstream(user / "data/Korvane/Quillshade/Quillshade.cfs") << c.settings;
    const fs::path saved = user / "saved.pdf";
    const std::string command = "TMPDIR=" + Quote((user / "tmp").string()) +
                                " XDG_CONFIG_HOME=" + Quote((user / "config").string()) +
                                " XDG_DATA_HOME=" + Quote((user / "data").string()) + " " +
                                Quote(QS_QSVIEW_PATH) + " " + Quote(document.string()) + " --run " +
                                Quote(script.string()) + " --save " + Quote(saved.string()) +
                                " 2>&1";
    FILE* viewer = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, viewer);
    std::string output;
    char line[4096];
    int x = 0;
    int y = 0;
    bool redacting = false;
    while (!redacting && std::fgets(line, sizeof line, viewer) != nullptr) {
      output += line;
      const std::string text = line;
      redacting = text.rfind("Progress: Cancel at ", 0) == 0 &&
                  text.find("Redacting") != std::string::npos &&
                  std::sscanf(line, "Progress: Cancel at %d %d", &x, &y) == 2;
    }
    // Cancel is clicked as soon as the strip shows (the ordinary build redacts the thousand
    // pages in about a second), then a picture of the screen is taken for whoever looks.
    if (redacting)
      RunShell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    const bool captured = redacting && CaptureScreen(user / "progress.png");
    while (std::fgets(line, sizeof line, viewer) != nullptr) output += line;
    const int status = pclose(viewer);
    ASSERT_TRUE(redacting) << output;
    EXPECT_TRUE(captured);
    // The redaction stopped: it reported no outcome, the run failed at its step, and nothing
    // was saved.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
    EXPECT_NE(std::string::npos, output.find("stopped before it finished")) << output;
    EXPECT_NE(std::string::npos, output.find(c.outcome)) << output;
    EXPECT_EQ(std::string::npos, output.find("Number of characters redacted")) << output;
    EXPECT_FALSE(fs::exists(saved));
    EXPECT_TRUE(ReadFile(document) == before) << "the document's file changed";
    EXPECT_TRUE(fs::is_empty(user / "tmp")) << "a temporary file was left";
  }
  if (!HasFailure()) fs::remove_all(folder);
}

// A damaged file whose reading takes many seconds (tests/data/slow-open.pdf, made by
// make_slow_open.py) is read beside the window: the script's steps go on and the window is
// drawn while it is read, with the strip; Cancel stops the reading (the run ends without
// waiting for it, and the file is never shown), and the document opened next is shown.
TEST(QsviewProgress, CancelStopsASlowOpenWhileTheWindowGoesOn) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  if (!HaveTools("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const fs::path folder = fs::temp_directory_path() / ("qsview-open-" + std::to_string(getpid()));
  fs::remove_all(folder);
  for (const char* sub : {"shots", "config", "data"}) fs::create_directories(folder / sub);
  const std::string slow = QS_QSVIEW_TEST_DATA "/slow-open.pdf";
  const fs::path script = folder / "open.txt";
  std::ofstream(script) << "file open " << slow << "\nitem Open\ntoolbar\nshot\nawait open\n"
                        << "file open " << QS_SAMPLE_PDF << "\nitem Open\nawait open\n"
                        << "await status \"Page 1 of\"\nshot\n";
  const std::string command = "XDG_CONFIG_HOME=" + Quote((folder / "config").string()) +
                              " XDG_DATA_HOME=" + Quote((folder / "data").string()) + " " +
                              Quote(QS_QSVIEW_PATH) + " --run " + Quote(script.string()) +
                              " --screenshots " + Quote((folder / "shots").string()) + " 2>&1";
  FILE* viewer = popen(command.c_str(), "r");
  ASSERT_NE(nullptr, viewer);
  std::string output;
  char line[4096];
  int x = 0;
  int y = 0;
  bool opening = false;
  bool described = false;  // the toolbar step after Open has run
  while (!(opening && described) && std::fgets(line, sizeof line, viewer) != nullptr) {
    output += line;
    if (std::sscanf(line, "Progress: Cancel at %d %d: Opening slow-open.pdf", &x, &y) == 2)
      opening = true;
    if (std::string(line).rfind("Toolbar: menu", 0) == 0) described = true;
  }
  if (opening)
    RunShell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  while (std::fgets(line, sizeof line, viewer) != nullptr) output += line;
  const int status = pclose(viewer);
  ASSERT_TRUE(opening) << output;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  // The steps after Open ran while the file was read: the toolbar was described, and a
  // picture of the window taken, before the reading was stopped.
  const auto at = [&](const std::string& text) { return output.find(text); };
  ASSERT_NE(std::string::npos, at("Opening: " + slow)) << output;
  EXPECT_LT(at("Opening: " + slow), at("Toolbar: ")) << output;
  EXPECT_LT(at("Toolbar: "), at("Opening slow-open.pdf was stopped")) << output;
  bool drawn = false;
  for (const auto& entry : fs::directory_iterator(folder / "shots"))
    drawn = drawn || entry.path().filename().string().find("-shot.png") != std::string::npos;
  EXPECT_TRUE(drawn) << "no picture of the window while the file was read";
  // The stopped file is never shown; the next one is, its text drawn (dark pixels on the
  // page in the last picture).
  EXPECT_EQ(std::string::npos, at("Opened: " + slow)) << output;
  EXPECT_NE(std::string::npos, at(std::string("Opened: ") + QS_SAMPLE_PDF)) << output;
  fs::path last;
  for (const auto& entry : fs::directory_iterator(folder / "shots"))
    if (entry.path().filename() > last.filename()) last = entry.path();
  // The page area runs from where the output says to above the status line.
  int areaX = 0, areaY = 0, top = 0;
  const std::size_t area = output.find("Page area: ");
  ASSERT_TRUE(area != std::string::npos &&
              std::sscanf(output.c_str() + area, "Page area: %d %d (in screenshots: %*d %d)",
                          &areaX, &areaY, &top) == 3)
      << output;
  cairo_surface_t* picture = cairo_image_surface_create_from_png(last.c_str());
  int dark = 0;
  if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS) {
    const unsigned char* data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    for (int row = top + 10; row < cairo_image_surface_get_height(picture) - 60; ++row)
      for (int column = 0; column < cairo_image_surface_get_width(picture); ++column)
        if ((reinterpret_cast<const std::uint32_t*>(data + row * stride)[column] & 0x808080) == 0)
          ++dark;
  }
  cairo_surface_destroy(picture);
  EXPECT_GT(dark, 1000) << "the page opened is not drawn: " << last;
  if (!HasFailure()) fs::remove_all(folder);
}

}  // namespace qsview_progress_test
