// The grid on the screen through the GTK view (platform/GtkModule.h), driven by real X input
// (xdotool) under a private X server (scripts/with-display.sh): a click, typing into a cell,
// a header click that sorts, a column divider dragged, copy and paste, the wheel and the
// scroll bar, the title tip over a clipped cell, a block of cells dragged to another place
// with the pointer, and a letter composed from a dead key. Each step writes a PNG into the folder
// QS_GRID_SCREENSHOTS names (a temporary folder without it). Without a display, the module
// or xdotool the test skips.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <grid/GridCtrl.h>
#include <platform/Dialog.h>
#include <platform/GtkModule.h>
#include <platform/Unicode.h>

namespace grid_screen_test {

namespace fs = std::filesystem;
using qs::platform::GtkViewTable;

constexpr int kRows = 40;  // rows of text below the header row
constexpr int kGridId = 1000;

INT_PTR DialogProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

std::string Shell(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
      output.append(chunk, n);
    pclose(pipe);
  }
  return output;
}

// A PNG's pixels as an independent decoder reads them ("convert FILE.png ppm:-").
struct Picture {
  explicit Picture(const std::string& png) {
    const std::string ppm = Shell("convert '" + png + "' ppm:- 2>/dev/null");
    int max = 0;
    int used = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &max, &used) != 3 || max != 255)
      return;
    pixels = ppm.substr(static_cast<std::size_t>(used) + 1);
    if (pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)
      pixels.clear();
  }
  // 0xRRGGBB, or ~0 outside the picture or when it could not be read.
  unsigned At(int x, int y) const {
    if (pixels.empty() || x < 0 || y < 0 || x >= width || y >= height) return ~0u;
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          3;
    return (static_cast<unsigned char>(pixels[i]) << 16) |
           (static_cast<unsigned char>(pixels[i + 1]) << 8) |
           static_cast<unsigned char>(pixels[i + 2]);
  }
  // The first pixel of the colour, row by row from the top.
  bool Find(unsigned colour, int& x, int& y) const {
    for (y = 0; y < height; ++y)
      for (x = 0; x < width; ++x)
        if (At(x, y) == colour) return true;
    return false;
  }
  int width = 0;
  int height = 0;
  std::string pixels;
};

class GridScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    // The grid's fonts (with a fallback for CJK text), not only the dialog font's stand-in.
    setenv("FONTCONFIG_FILE", QS_GRID_FONTS_CONF, 1);
    std::string why;
    gtk = qs::platform::LoadGtkModule(why);
    char error[256] = {};
    if (gtk != nullptr && gtk->start(error, sizeof error) == 0) gtk = nullptr;
    if (gtk == nullptr) GTEST_SKIP() << "no screen: " << why << error;
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    const char* folder = std::getenv("QS_GRID_SCREENSHOTS");
    shots = folder != nullptr && *folder != '\0'
                ? fs::path(folder)
                : fs::temp_directory_path() / ("qs-grid-screen-" + std::to_string(getpid()));
    fs::create_directories(shots);

    static const DialogTemplate dialog{"IDD_GRID_SCREEN",
                                       100,
                                       "Grid",
                                       300,
                                       200,
                                       "MS Shell Dlg",
                                       8,
                                       WS_POPUP | WS_CAPTION | DS_SETFONT,
                                       0,
                                       {}};
    window = CreateDialogIndirectParamW(nullptr, &dialog, nullptr, &DialogProc, 0);
    ASSERT_NE(nullptr, window);
    grid = std::make_unique<CGridCtrl>(kRows + 1, 4, 1, 1);
    ASSERT_TRUE(grid->Create(RECT{8, 8, 8 + 400, 8 + 200}, window, kGridId,
                             WS_CHILD | WS_TABSTOP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL));
    grid->SetEditable(true);
    grid->SetHeaderSort(true);
    grid->EnableTitleTips(true);
    grid->SetColumnWidth(0, 40);
    for (int col = 1; col < 4; ++col) grid->SetColumnWidth(col, 110);
    grid->SetCellTextW(0, 1, u"Latin");
    grid->SetCellTextW(0, 2, u"Кириллица");
    grid->SetCellTextW(0, 3, u"漢字");
    static const char16_t* const latin[] = {u"delta", u"alpha", u"echo", u"bravo", u"charlie"};
    static const char16_t* const cyrillic[] = {u"дом", u"арбуз", u"жук", u"берёза", u"вода"};
    static const char16_t* const cjk[] = {u"東京", u"大阪", u"京都", u"名古屋", u"札幌"};
    for (int row = 1; row <= kRows; ++row) {
      const std::u16string number = qs::platform::Utf8ToUtf16(std::to_string(row));
      grid->SetCellTextW(row, 0, number.c_str());
      grid->SetCellTextW(row, 1, (std::u16string(latin[row % 5]) + number).c_str());
      grid->SetCellTextW(row, 2, (std::u16string(cyrillic[(row * 3) % 5]) + number).c_str());
      grid->SetCellTextW(row, 3, cjk[(row * 2) % 5]);
    }
    // The CJK column in a face that has those characters (the device contexts take no
    // fallback face).
    LOGFONT cjkFont{};
    cjkFont.lfHeight = -12;
    cjkFont.lfWeight = FW_NORMAL;
    cjkFont.lfCharSet = DEFAULT_CHARSET;
    std::snprintf(cjkFont.lfFaceName, sizeof cjkFont.lfFaceName, "%s", "Droid Sans Fallback");
    for (int row = 0; row <= kRows; ++row) grid->SetItemFont(row, 3, &cjkFont);
    ShowWindow(window, SW_SHOW);
    gtk->settle(300);
    ASSERT_TRUE(gtk->screenOrigin(grid->GetSafeHwnd(), &originX, &originY));
  }
  void TearDown() override {
    grid.reset();
    if (window != nullptr) DestroyWindow(window);
    if (gtk != nullptr) gtk->settle(100);
  }

  // Runs xdotool while the screen goes on taking events, then lets what it did settle.
  void Xdo(const std::string& arguments) {
    std::atomic<bool> done{false};
    int status = 0;
    std::thread input([&] {
      status = std::system(("xdotool " + arguments).c_str());
      done = true;
    });
    while (!done) gtk->settle(10);
    input.join();
    gtk->settle(200);
    ASSERT_EQ(0, status) << arguments;
  }
  // The middle of a cell on the X screen, as "X Y".
  std::string At(int row, int col, int dx = 0, int dy = 0) {
    RECT cell{};
    EXPECT_TRUE(grid->GetCellRect(row, col, &cell));
    return std::to_string(originX + (cell.left + cell.right) / 2 + dx) + " " +
           std::to_string(originY + (cell.top + cell.bottom) / 2 + dy);
  }
  std::string Shot(const std::string& name, HWND which = nullptr) {
    const std::string path = (shots / (name + ".png")).string();
    EXPECT_TRUE(gtk->screenshot(which != nullptr ? which : window, path.c_str())) << path;
    return path;
  }
  std::u16string Cell(int row, int col) { return grid->GetCellTextW(row, col); }

  const GtkViewTable* gtk = nullptr;
  fs::path shots;
  HWND window = nullptr;
  std::unique_ptr<CGridCtrl> grid;
  int originX = 0;
  int originY = 0;
};

TEST_F(GridScreen, RealInputWorksTheGrid) {
  // Shown as the grid paints it, read back by an independent PNG decoder: the header row in
  // the button face colour (its top-left corner is where the grid starts in the picture),
  // cells white, the grid lines grey.
  {
    const Picture shown(Shot("01-shown"));
    int left = -1;
    int top = -1;
    ASSERT_TRUE(shown.Find(0xF0F0F0u, left, top));
    RECT header{};
    grid->GetCellRect(0, 2, &header);
    RECT cell{};
    grid->GetCellRect(3, 2, &cell);
    EXPECT_EQ(0xF0F0F0u, shown.At(left + header.right - 4, top + header.top + 3));
    EXPECT_EQ(0xFFFFFFu, shown.At(left + cell.right - 4, top + cell.top + 3));
    // The grid line right of the cell (within a pixel: GTK may place the picture between
    // pixels).
    unsigned darkest = 0xFF;
    for (int x = cell.right - 2; x <= cell.right + 1; ++x)
      darkest = std::min(darkest, shown.At(left + x, top + cell.top + 5) & 0xFF);
    EXPECT_LT(darkest, 0xD0u);
  }

  // A click puts the focus on the cell; a typed word and Enter leave it in the cell.
  Xdo("mousemove " + At(2, 1) + " click 1");
  EXPECT_EQ(CCellID(2, 1), grid->GetFocusCell());
  EXPECT_EQ(grid->GetSafeHwnd(), GetFocus());
  Xdo("type --delay 60 word");
  Shot("02-editing");
  EXPECT_NE(grid->GetSafeHwnd(), GetFocus()) << "an editor has the focus";
  Xdo("key Return");
  EXPECT_EQ(u"word", Cell(2, 1));
  EXPECT_EQ(grid->GetSafeHwnd(), GetFocus());
  Shot("03-typed");

  // A header click sorts the rows by that column.
  Xdo("mousemove " + At(0, 2) + " click 1");
  EXPECT_EQ(2, grid->GetSortColumn());
  for (int row = 2; row <= kRows; ++row)
    EXPECT_LE(Cell(row - 1, 2).substr(0, 1), Cell(row, 2).substr(0, 1)) << "row " << row;
  Shot("04-sorted");

  // The divider right of column 1 dragged 40 pixels to the right widens the column.
  {
    RECT header{};
    grid->GetCellRect(0, 1, &header);
    const int width = grid->GetColumnWidth(1);
    const std::string x = std::to_string(originX + header.right - 1);
    const std::string y = std::to_string(originY + (header.top + header.bottom) / 2);
    const std::string further = std::to_string(originX + header.right - 1 + 40);
    Xdo("mousemove " + x + " " + y + " sleep 0.2 mousedown 1 sleep 0.1 mousemove " + further + " " +
        y + " sleep 0.1 mouseup 1");
    EXPECT_NEAR(width + 40, grid->GetColumnWidth(1), 2);
    Shot("05-widened");
  }

  // Ctrl+C on one cell, a click on another, Ctrl+V: the text is pasted there.
  const std::u16string copied = Cell(3, 1);
  ASSERT_NE(copied, Cell(5, 1));
  Xdo("mousemove " + At(3, 1) + " click 1 key ctrl+c");
  Xdo("mousemove " + At(5, 1) + " click 1 key ctrl+v");
  EXPECT_EQ(copied, Cell(5, 1));
  Shot("06-pasted");

  // The wheel scrolls down from the top; the scroll bar goes to the last rows.
  EXPECT_EQ(1, grid->GetTopLeftNonFixedCell(true).row);
  Xdo("mousemove " + At(4, 2) + " click --repeat 3 5");
  const int wheeled = grid->GetTopLeftNonFixedCell(true).row;
  EXPECT_GT(wheeled, 1);
  Shot("07-wheel");
  SCROLLINFO bar{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(grid->GetSafeHwnd(), SB_VERT, &bar));
  ASSERT_GT(bar.nMax, 0);
  {
    // The thumb dragged to the bottom by the pointer: press it and move past the bar's end.
    RECT client{};
    GetClientRect(grid->GetSafeHwnd(), &client);
    const int top =
        static_cast<int>(static_cast<long long>(bar.nPos) * client.bottom / (bar.nMax + 1));
    const std::string x = std::to_string(originX + client.right - 5);
    Xdo("mousemove " + x + " " + std::to_string(originY + top + 12) +
        " sleep 0.2 mousedown 1 sleep 0.1 mousemove " + x + " " +
        std::to_string(originY + client.bottom + 200) + " sleep 0.2 mouseup 1");
  }
  const CCellID top = grid->GetTopLeftNonFixedCell(true);
  EXPECT_GT(top.row, wheeled);
  EXPECT_GT(top.row, kRows - 12) << "the last rows show";
  Shot("08-scrolled");

  // A long text cut off in its cell: resting the pointer on it shows the whole text in the
  // title tip.
  const int row = top.row + 1;
  grid->SetCellTextW(row, 1, u"a much longer text than the column holds");
  grid->RedrawCell(row, 1);
  SetFocus(grid->GetSafeHwnd());
  Xdo("mousemove " + At(row, 1, -10, 0) + " sleep 0.1 mousemove " + At(row, 1));
  CTitleTip& tip = grid->GetTitleTip();
  ASSERT_TRUE(tip.IsVisible());
  Shot("09-tip-window");
  Shot("09-tip", tip.GetSafeHwnd());
  // Moving off the cell hides it.
  Xdo("mousemove " + At(row + 2, 2));
  EXPECT_FALSE(tip.IsVisible());
}

// Two cells selected with the pointer and dragged by it three rows down and one column to
// the right: the text moves there (the source cells are emptied).
TEST_F(GridScreen, PointerDragMovesABlock) {
  grid->EnableDragAndDrop(true);
  const std::u16string first = Cell(2, 1);
  const std::u16string second = Cell(3, 1);
  const std::u16string below = Cell(5, 2);
  Xdo("mousemove " + At(2, 1) + " click 1");
  Xdo("keydown shift mousemove " + At(3, 1) + " click 1 keyup shift");
  ASSERT_TRUE(grid->IsCellSelected(2, 1));
  ASSERT_TRUE(grid->IsCellSelected(3, 1));
  Shot("10-drag-before");
  Xdo("mousemove " + At(2, 1) + " sleep 0.2 mousedown 1 sleep 0.2 mousemove " + At(2, 1, 0, 12) +
      " sleep 0.2 mousemove " + At(4, 2) + " sleep 0.2 mousemove " + At(5, 2) +
      " sleep 0.3 mouseup 1");
  EXPECT_FALSE(qs::platform::DragInProgress());
  EXPECT_EQ(first, Cell(5, 2));
  EXPECT_EQ(second, Cell(6, 2));
  EXPECT_EQ(u"", Cell(2, 1));
  EXPECT_EQ(u"", Cell(3, 1));
  EXPECT_NE(below, Cell(5, 2));
  EXPECT_EQ(CGridCtrl::MOUSE_NOTHING, grid->GetMouseMode());
  Shot("11-drag-after");

  // Escape before the release cancels a drag: nothing moves.
  Xdo("mousemove " + At(7, 3) + " click 1");
  const std::u16string cjk = Cell(7, 3);
  const std::u16string under = Cell(8, 1);
  Xdo("mousemove " + At(7, 3) + " sleep 0.2 mousedown 1 sleep 0.2 mousemove " + At(7, 3, 0, 12) +
      " sleep 0.2 mousemove " + At(8, 1) + " sleep 0.2 key Escape sleep 0.2 mouseup 1");
  EXPECT_FALSE(qs::platform::DragInProgress());
  EXPECT_EQ(cjk, Cell(7, 3));
  EXPECT_EQ(under, Cell(8, 1));
  EXPECT_TRUE(IsWindowVisible(window)) << "the Escape was the drag's, not the dialog's";
  EXPECT_EQ(CGridCtrl::MOUSE_NOTHING, grid->GetMouseMode());
  Shot("12-drag-cancelled");
}

// A dead key and a letter, composed by the input method, open the editor on the focus cell
// with the composed letter; so does a letter beyond ASCII typed at once.
TEST_F(GridScreen, ComposedLetterStartsTheEdit) {
  Xdo("mousemove " + At(2, 2) + " click 1");
  ASSERT_EQ(CCellID(2, 2), grid->GetFocusCell());
  Xdo("key --delay 80 dead_acute e");
  EXPECT_NE(grid->GetSafeHwnd(), GetFocus()) << "an editor has the focus";
  // The editor shows the letter: what is typed next follows it.
  Xdo("type --delay 60 xж");
  Shot("13-composed");
  Xdo("key Return");
  EXPECT_EQ(u"éxж", Cell(2, 2));

  // A Cyrillic letter typed on a cell opens the editor with it, shown.
  Xdo("mousemove " + At(3, 2) + " click 1");
  Xdo("type --delay 60 жy");
  Xdo("key Return");
  EXPECT_EQ(u"жy", Cell(3, 2));
}

// The grid as the dictionary editor sets it up (list mode, rows selected together, the
// codes then the texts), under a window manager that gives the keyboard to one window at a
// time: a list of names put on the display's clipboard by another program (xclip) and pasted
// with Control+V after one click on a cell of the text column lands in that column, one name
// a row; Control+C on one cell gives another program that cell's text alone.
TEST_F(GridScreen, ListModePasteFillsTheClickedColumn) {
  for (const char* tool : {"openbox", "xclip"})
    if (std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) != 0)
      GTEST_SKIP() << "no " << tool;
  // Runs a command while the screen goes on taking events (another program may ask this
  // one for the clipboard meanwhile); its output.
  const auto shell = [&](const std::string& command) {
    std::atomic<bool> done{false};
    std::string out;
    std::thread run([&] {
      out = Shell(command);
      done = true;
    });
    while (!done) gtk->settle(10);
    run.join();
    return out;
  };
  const pid_t manager = fork();
  if (manager == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(manager, 0);
  struct EndManager {
    pid_t pid;
    ~EndManager() {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  } endManager{manager};
  // The manager has taken the window when it has framed it: the grid moves on the screen.
  const int unframedY = originY;
  for (int i = 0; i < 100 && originY == unframedY; ++i) {
    gtk->settle(50);
    ASSERT_TRUE(gtk->screenOrigin(grid->GetSafeHwnd(), &originX, &originY));
  }

  grid->SetListMode(true);
  grid->SetSingleRowSelection(false);
  grid->SetColumnCount(3);
  grid->SetCellTextW(0, 1, u"Exemption Code");
  grid->SetCellTextW(0, 2, u"Redacting Text");
  for (int row = 1; row <= 6; ++row) {
    grid->SetCellTextW(row, 1, u"");
    grid->SetCellTextW(row, 2, u"");
  }
  grid->SetCellTextW(1, 1, u"b6");
  grid->SetCellTextW(1, 2, u"Смит, Джон");
  grid->Refresh();
  gtk->settle(100);

  // Another program holds the names.
  shell(
      "printf 'Alice Rowe\\nБорис Петров\\n李雷\\n' | xclip -selection clipboard -i "
      ">/dev/null 2>&1");
  // The window brought forward as a person does, by its title bar, until the manager has
  // given it the keyboard; then one click on a cell of the text column.
  const std::string title =
      std::to_string(originX + 100) + " " + std::to_string(std::max(1, originY - 12));
  bool focused = false;
  for (int attempt = 0; attempt < 5 && !focused; ++attempt) {
    Xdo("mousemove " + title + " click 1");
    for (int i = 0; i < 20 && !focused; ++i, gtk->settle(50))
      focused = shell("xdotool getwindowfocus getwindowname 2>/dev/null") == "Grid\n";
  }
  ASSERT_TRUE(focused) << "the window manager gave the window the keyboard";
  Xdo("mousemove " + At(2, 2) + " click 1");
  ASSERT_TRUE(grid->IsCellSelected(2, 1)) << "a click selects the whole row";
  Xdo("key ctrl+v");
  Shot("14-list-pasted");
  EXPECT_EQ(u"Alice Rowe", Cell(2, 2));
  EXPECT_EQ(u"Борис Петров", Cell(3, 2));
  EXPECT_EQ(u"李雷", Cell(4, 2));
  for (int row = 2; row <= 4; ++row) EXPECT_EQ(u"", Cell(row, 1)) << "code of row " << row;
  EXPECT_EQ(u"", Cell(5, 2));

  // One cell copied: its text alone, as another program reads it.
  Xdo("mousemove " + At(1, 2) + " click 1 key ctrl+c");
  Shot("15-list-copied");
  EXPECT_EQ("Смит, Джон", shell("xclip -selection clipboard -o 2>/dev/null"));
}

}  // namespace grid_screen_test
