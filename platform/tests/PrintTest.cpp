// Printing into PDF files, read back with poppler's tools: pages, paper, where the mapping
// modes put things, and a failed job leaving nothing behind. Mapping modes on memory
// contexts too, checked through pixels.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <platform/Gdi.h>
#include <platform/GdiPrint.h>

namespace print_test {

namespace fs = std::filesystem;

std::string RunTool(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  pclose(pipe);
  return out;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qs-print-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    return names;
  }
  fs::path folder_;
};

struct PrinterDC {
  explicit PrinterDC(const DEVMODEA* mode = nullptr)
      : dc(CreateDCA(nullptr, "PDF", nullptr, mode)) {}
  ~PrinterDC() { DeleteDC(dc); }
  HDC dc;
};

DOCINFOA Job(const std::string& output, const char* title = "Job") {
  static std::string keep;
  keep = output;
  return DOCINFOA{sizeof(DOCINFOA), title, keep.c_str(), nullptr, 0};
}

// The word's box in points from the page's top left, as pdftotext -bbox reports it.
struct Box {
  double xMin = -1, yMin = -1, xMax = -1, yMax = -1;
};
Box WordBox(const std::string& pdf, const std::string& word) {
  const std::string html = RunTool("pdftotext -bbox " + pdf + " -");
  const std::regex line(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
      "yMax=\"([0-9.]+)\">" +
      word + "</word>");
  std::smatch m;
  if (!std::regex_search(html, m, line)) return {};
  return Box{std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
}

// A three-page job is a three-page PDF of the paper asked for, its title the job's name, with
// what TextOutA drew on each page.
TEST_F(PrintTest, ThreePageJobGivesThreePagePdf) {
  PrinterDC printer;
  ASSERT_NE(printer.dc, nullptr);
  const std::string out = Path("job.pdf");
  DOCINFOA info = Job(out, "Three pages");
  ASSERT_GT(StartDocA(printer.dc, &info), 0);
  HFONT font = CreateFontA(-200, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                           CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, "DejaVu Sans");
  HGDIOBJ oldFont = SelectObject(printer.dc, font);
  for (int page = 1; page <= 3; ++page) {
    ASSERT_GT(StartPage(printer.dc), 0);
    const std::string text = "Marker" + std::to_string(page) + " Пример";
    EXPECT_TRUE(TextOutA(printer.dc, 600, 600, text.c_str(), static_cast<int>(text.size())));
    ASSERT_GT(EndPage(printer.dc), 0);
  }
  ASSERT_GT(EndDoc(printer.dc), 0);
  SelectObject(printer.dc, oldFont);
  DeleteObject(font);

  const std::string pdfinfo = RunTool("pdfinfo " + out);
  EXPECT_TRUE(std::regex_search(pdfinfo, std::regex("Pages: +3\n"))) << pdfinfo;
  EXPECT_TRUE(std::regex_search(pdfinfo, std::regex("Page size: +612 x 792 pts"))) << pdfinfo;
  EXPECT_TRUE(std::regex_search(pdfinfo, std::regex("Title: +Three pages\n"))) << pdfinfo;
  for (int page = 1; page <= 3; ++page) {
    const std::string text = RunTool("pdftotext -f " + std::to_string(page) + " -l " +
                                     std::to_string(page) + " " + out + " -");
    EXPECT_NE(text.find("Marker" + std::to_string(page) + " Пример"), std::string::npos) << text;
  }
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"job.pdf"});  // nothing left beside it
}

// What GetDeviceCaps reports for the paper, orientation and resolution of the DEVMODE.
TEST(PrinterCaps, FollowThePaperAndResolution) {
  struct Case {
    DWORD fields;
    short paper, orientation, width, length, quality, yResolution;
    int horzRes, vertRes, dpiX, dpiY, horzSize, vertSize;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, 0, 5100, 6600, 600, 600, 216, 279},  // Letter at 600 by default
      {DM_PAPERSIZE | DM_PRINTQUALITY, DMPAPER_A4, 0, 0, 0, 300, 0, 2480, 3508, 300, 300, 210, 297},
      {DM_PAPERSIZE | DM_ORIENTATION | DM_PRINTQUALITY, DMPAPER_A4, DMORIENT_LANDSCAPE, 0, 0, 300,
       0, 3508, 2480, 300, 300, 297, 210},
      {DM_PAPERWIDTH | DM_PAPERLENGTH | DM_PRINTQUALITY | DM_YRESOLUTION, 0, 0, 1270, 2540, 200,
       100, 1000, 1000, 200, 100, 127, 254},
      {DM_PAPERSIZE, DMPAPER_LEGAL, 0, 0, 0, 0, 0, 5100, 8400, 600, 600, 216, 356},
  };
  for (const Case& c : cases) {
    DEVMODEA mode{};
    mode.dmFields = c.fields;
    mode.dmPaperSize = c.paper;
    mode.dmOrientation = c.orientation;
    mode.dmPaperWidth = c.width;
    mode.dmPaperLength = c.length;
    mode.dmPrintQuality = c.quality;
    mode.dmYResolution = c.yResolution;
    PrinterDC printer(c.fields == 0 ? nullptr : &mode);
    ASSERT_NE(printer.dc, nullptr);
    SCOPED_TRACE(c.horzRes);
    EXPECT_EQ(GetDeviceCaps(printer.dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(printer.dc, HORZRES), c.horzRes);
    EXPECT_EQ(GetDeviceCaps(printer.dc, VERTRES), c.vertRes);
    EXPECT_EQ(GetDeviceCaps(printer.dc, PHYSICALWIDTH), c.horzRes);
    EXPECT_EQ(GetDeviceCaps(printer.dc, PHYSICALHEIGHT), c.vertRes);
    EXPECT_EQ(GetDeviceCaps(printer.dc, PHYSICALOFFSETX), 0);
    EXPECT_EQ(GetDeviceCaps(printer.dc, LOGPIXELSX), c.dpiX);
    EXPECT_EQ(GetDeviceCaps(printer.dc, LOGPIXELSY), c.dpiY);
    EXPECT_EQ(GetDeviceCaps(printer.dc, HORZSIZE), c.horzSize);
    EXPECT_EQ(GetDeviceCaps(printer.dc, VERTSIZE), c.vertSize);
  }
  DEVMODEA bad{};
  bad.dmFields = DM_PAPERSIZE;
  bad.dmPaperSize = 999;
  EXPECT_EQ(CreateDCA(nullptr, "PDF", nullptr, &bad), nullptr);
  bad.dmFields = DM_PRINTQUALITY;
  bad.dmPrintQuality = 10;
  EXPECT_EQ(CreateDCA(nullptr, "PDF", nullptr, &bad), nullptr);
  EXPECT_EQ(CreateDCA(nullptr, "Some Laser", nullptr, nullptr), nullptr);
}

// Text printed in each mapping mode lands where its logical point says, measured in points
// on the page by pdftotext (the top of the text's box is a little below its cell's top).
TEST_F(PrintTest, MappingModesPlaceTextOnThePage) {
  struct Case {
    const char* word;
    int mode;
    int x, y;              // the logical point
    int fontHeight;        // 12 points in the mode's units
    double leftPt, topPt;  // where the cell's top-left corner belongs, in points
  };
  const Case cases[] = {
      {"Text", MM_TEXT, 600, 1200, 100, 72, 144},  // 600 pixels per inch
      {"Loenglish", MM_LOENGLISH, 200, -100, 17, 144, 72},
      {"Hienglish", MM_HIENGLISH, 1000, -3000, 167, 72, 216},
      {"Twips", MM_TWIPS, 2880, -1440, 240, 144, 72},
      {"Lometric", MM_LOMETRIC, 254, -508, 42, 72, 144},
      {"Himetric", MM_HIMETRIC, 5080, -2540, 423, 144, 72},
  };
  PrinterDC printer;
  const std::string out = Path("modes.pdf");
  DOCINFOA info = Job(out);
  ASSERT_GT(StartDocA(printer.dc, &info), 0);
  for (const Case& c : cases) {
    ASSERT_GT(StartPage(printer.dc), 0);
    SetMapMode(printer.dc, c.mode);
    HFONT font =
        CreateFontA(-c.fontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                    CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, "DejaVu Sans");
    HGDIOBJ oldFont = SelectObject(printer.dc, font);
    TextOutA(printer.dc, c.x, c.y, c.word, -1);
    SelectObject(printer.dc, oldFont);
    DeleteObject(font);
    ASSERT_GT(EndPage(printer.dc), 0);
  }
  // Anisotropic: the page is 1000 × 1000 units, the origin at its centre.
  ASSERT_GT(StartPage(printer.dc), 0);
  SetMapMode(printer.dc, MM_ANISOTROPIC);
  SetWindowExtEx(printer.dc, 1000, 1000, nullptr);
  SetViewportExtEx(printer.dc, GetDeviceCaps(printer.dc, HORZRES),
                   GetDeviceCaps(printer.dc, VERTRES), nullptr);
  SetViewportOrgEx(printer.dc, GetDeviceCaps(printer.dc, HORZRES) / 2,
                   GetDeviceCaps(printer.dc, VERTRES) / 2, nullptr);
  HFONT font = CreateFontA(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                           CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, "DejaVu Sans");
  HGDIOBJ oldFont = SelectObject(printer.dc, font);
  TextOutA(printer.dc, 0, 0, "Anisotropic", -1);
  SelectObject(printer.dc, oldFont);
  DeleteObject(font);
  ASSERT_GT(EndPage(printer.dc), 0);
  ASSERT_GT(EndDoc(printer.dc), 0);

  for (size_t i = 0; i < std::size(cases); ++i) {
    const Box box = WordBox(out, cases[i].word);
    SCOPED_TRACE(cases[i].word);
    EXPECT_NEAR(box.xMin, cases[i].leftPt, 2.0);
    EXPECT_NEAR(box.yMin, cases[i].topPt, 4.0);
  }
  const Box centre = WordBox(out, "Anisotropic");
  EXPECT_NEAR(centre.xMin, 306, 2.0);
  EXPECT_NEAR(centre.yMin, 396, 4.0);
}

// On a memory context at 96 pixels per inch: logical points become the device points the
// mode says, fills cover the device rectangle of their logical one, and the clip answers in
// logical units. MM_ISOTROPIC shrinks the longer unit to the shorter.
TEST(MappingModes, TurnLogicalIntoDevicePoints) {
  HDC dc = CreateCompatibleDC(nullptr);
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 200);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);

  struct Case {
    int mode;
    POINT logical, device;
  };
  const Case cases[] = {
      {MM_TEXT, {10, 20}, {10, 20}},          {MM_LOENGLISH, {100, -50}, {96, 48}},
      {MM_HIENGLISH, {500, -1000}, {48, 96}}, {MM_TWIPS, {1440, -720}, {96, 48}},
      {MM_LOMETRIC, {254, -127}, {96, 48}},   {MM_HIMETRIC, {2540, -1270}, {96, 48}},
  };
  for (const Case& c : cases) {
    EXPECT_NE(SetMapMode(dc, c.mode), 0);
    POINT p = c.logical;
    ASSERT_TRUE(LPtoDP(dc, &p, 1));
    EXPECT_EQ(p.x, c.device.x) << c.mode;
    EXPECT_EQ(p.y, c.device.y) << c.mode;
    ASSERT_TRUE(DPtoLP(dc, &p, 1));
    EXPECT_EQ(p.x, c.logical.x) << c.mode;
    EXPECT_EQ(p.y, c.logical.y) << c.mode;
  }

  // A fill in hundredths of an inch, with the window origin moved.
  SetMapMode(dc, MM_TEXT);
  RECT all{0, 0, 200, 200};
  FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
  SetMapMode(dc, MM_LOENGLISH);
  SetWindowOrgEx(dc, -50, 50, nullptr);  // the logical point (-50, 50) is the device origin
  RECT inch{0, 0, 100, -100};            // one inch down and right of device (48, 48)
  FillRect(dc, &inch, GetStockObject(BLACK_BRUSH));
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetMapMode(dc, MM_TEXT);
  EXPECT_EQ(GetPixel(dc, 47, 47), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 48, 48), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 143, 143), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 144, 144), RGB(255, 255, 255));

  // The clip is set and read in logical units, and kept as device pixels.
  SetMapMode(dc, MM_LOENGLISH);
  IntersectClipRect(dc, 0, 0, 50, -50);
  RECT box{};
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 50);
  EXPECT_EQ(box.top, -50);
  EXPECT_EQ(box.bottom, 0);
  SetMapMode(dc, MM_TEXT);
  GetClipBox(dc, &box);
  EXPECT_EQ(box.right, 48);
  EXPECT_EQ(box.bottom, 48);
  SelectClipRgn(dc, nullptr);

  // Isotropic: 100 × 100 units into 200 × 100 pixels keeps units square (1 pixel each).
  SetMapMode(dc, MM_ISOTROPIC);
  SetWindowExtEx(dc, 100, 100, nullptr);
  SetViewportExtEx(dc, 200, 100, nullptr);
  SIZE viewport{};
  GetViewportExtEx(dc, &viewport);
  EXPECT_EQ(viewport.cx, 100);
  EXPECT_EQ(viewport.cy, 100);
  // Anisotropic keeps what it is given; in a fixed mode extents change nothing.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetViewportExtEx(dc, 200, 100, nullptr);
  POINT p{50, 50};
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 50);
  EXPECT_FALSE(SetWindowExtEx(dc, 0, 10, nullptr));
  SetMapMode(dc, MM_TWIPS);
  SetWindowExtEx(dc, 7, 7, nullptr);
  SIZE window{};
  GetWindowExtEx(dc, &window);
  EXPECT_EQ(window.cx, 1440);

  // Text extents are logical: at 100 units per inch a 96-pixel-high font is 100 units high.
  HFONT font = CreateFontA(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                           CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, "DejaVu Sans");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetMapMode(dc, MM_LOENGLISH);
  SIZE logical{};
  GetTextExtentPoint32A(dc, "Hg", 2, &logical);
  SetMapMode(dc, MM_TEXT);
  SIZE device{};
  GetTextExtentPoint32A(dc, "Hg", 2, &device);
  // A 100-unit font is 96 pixels in MM_LOENGLISH and 100 in MM_TEXT: both cells measure
  // about the same number of their own units.
  EXPECT_NEAR(logical.cy, device.cy, 2.0);
  SelectObject(dc, oldFont);
  DeleteObject(font);

  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// Jobs that fail or are dropped write nothing: the target keeps its old content and no
// file is left beside it.
TEST_F(PrintTest, FailedOrAbortedJobsLeaveNothing) {
  const std::string out = Path("kept.pdf");
  { std::ofstream(out) << "old content"; }
  {
    PrinterDC printer;  // aborted
    DOCINFOA info = Job(out);
    ASSERT_GT(StartDocA(printer.dc, &info), 0);
    StartPage(printer.dc);
    TextOutA(printer.dc, 100, 100, "gone", -1);
    EXPECT_GT(AbortDoc(printer.dc), 0);
    EXPECT_EQ(EndDoc(printer.dc), SP_ERROR);
  }
  {
    PrinterDC printer;  // dropped with the context
    DOCINFOA info = Job(out);
    ASSERT_GT(StartDocA(printer.dc, &info), 0);
    StartPage(printer.dc);
  }
  {
    PrinterDC printer;  // no pages
    DOCINFOA info = Job(out);
    ASSERT_GT(StartDocA(printer.dc, &info), 0);
    EXPECT_EQ(EndDoc(printer.dc), SP_ERROR);
  }
  EXPECT_EQ(ReadFile(out), "old content");
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"kept.pdf"});

  // A write that fails (the file-size limit) fails the job, in a child process so the limit
  // stays there.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{2000, 2000};
    setrlimit(RLIMIT_FSIZE, &limit);
    HDC dc = CreateDCA(nullptr, "PDF", nullptr, nullptr);
    DOCINFOA info = Job(out);
    if (StartDocA(dc, &info) <= 0) _exit(2);
    for (int page = 0; page < 5; ++page) {
      StartPage(dc);
      for (int line = 0; line < 40; ++line) TextOutA(dc, 100, 100 + line * 100, "Filler text", -1);
      EndPage(dc);
    }
    const int result = EndDoc(dc);
    DeleteDC(dc);
    _exit(result == SP_ERROR ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "EndDoc did not report the failed write";
  EXPECT_EQ(ReadFile(out), "old content");
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"kept.pdf"});

  // A device is written in place, and its failure is reported.
  PrinterDC printer;
  DOCINFOA full = Job("/dev/full");
  ASSERT_GT(StartDocA(printer.dc, &full), 0);
  StartPage(printer.dc);
  TextOutA(printer.dc, 100, 100, "nowhere", -1);
  EXPECT_EQ(EndDoc(printer.dc), SP_ERROR);

  // No output named, or a folder that does not exist: the job does not start.
  DOCINFOA none{sizeof(DOCINFOA), "x", nullptr, nullptr, 0};
  EXPECT_EQ(StartDocA(printer.dc, &none), SP_ERROR);
  DOCINFOA missing = Job(Path("no/such/folder/x.pdf"));
  EXPECT_EQ(StartDocA(printer.dc, &missing), SP_ERROR);
  // Pages belong inside a job, drawing inside a page.
  EXPECT_EQ(StartPage(printer.dc), SP_ERROR);
  EXPECT_FALSE(TextOutA(printer.dc, 0, 0, "x", 1));
}

}  // namespace print_test
