// qshost render FILE.pdf --page N: pages of the corpus of real files drawn as pdftoppm
// draws them, annotations left out, and arguments that cannot work refused clearly.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

namespace fs = std::filesystem;

namespace qshost_render_test {

struct ShellRun {
  int status = -1;
  std::string out;
};

ShellRun Shell(const std::string& command) {
  ShellRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

struct TempDir {
  fs::path path;
  TempDir() {
    char pattern[] = "/tmp/qsrenderXXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempDir() { fs::remove_all(path); }
};

struct Gray {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
};

// A PNG file's pixels as gray (the luminance pdftoppm -gray uses).
Gray ReadPng(const std::string& path) {
  Gray g;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    g.width = cairo_image_surface_get_width(s);
    g.height = cairo_image_surface_get_height(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x) {
        const auto p = *reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x);
        const unsigned r = (p >> 16) & 0xFF, gr = (p >> 8) & 0xFF, b = p & 0xFF;
        g.pixels.push_back(static_cast<unsigned char>((r * 77 + gr * 151 + b * 28 + 128) >> 8));
      }
  }
  cairo_surface_destroy(s);
  return g;
}

Gray ReadPgm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  Gray g;
  in >> magic >> g.width >> g.height >> maxval;
  in.get();
  g.pixels.assign(std::istreambuf_iterator<char>(in), {});
  return g;
}

// The share of pixels that differ noticeably: by more than a fifth of the range beyond the
// values the other image has within one pixel (poppler's two back ends, Splash for
// pdftoppm and cairo for qshost, place glyph edges a fraction of a pixel apart). 1 when
// the sizes differ.
double NoticeableDifference(const Gray& a, const Gray& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size() ||
      a.pixels.empty())
    return 1;
  size_t differ = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      int lo = 255, hi = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int yy = std::clamp(y + dy, 0, a.height - 1),
                    xx = std::clamp(x + dx, 0, a.width - 1);
          const int v = b.pixels[static_cast<size_t>(yy) * b.width + xx];
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
      const int v = a.pixels[static_cast<size_t>(y) * a.width + x];
      if (v < lo - 51 || v > hi + 51) ++differ;
    }
  return static_cast<double>(differ) / static_cast<double>(a.pixels.size());
}

std::string CorpusDir() {
  if (const char* dir = std::getenv("QS_CORPUS_DIR"); dir != nullptr && *dir != '\0')
    return fs::is_directory(dir) ? dir : "";
  const fs::path corpus = fs::path(QS_SOURCE_DIR) / ".." / "shared" / "corpus";
  return fs::is_directory(corpus) ? fs::canonical(corpus).string() : "";
}

int PageCount(const std::string& file) {
  const ShellRun run = Shell("qpdf --show-npages " + Quote(file));
  return run.status == 0 ? std::atoi(run.out.c_str()) : 0;
}

// Up to four pages of every readable corpus file at 72 dpi (the rotated pages included).
TEST(QshostRender, CorpusPagesMatchPdftoppm) {
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus folder (QS_CORPUS_DIR or ../shared/corpus)";
  TempDir tmp;
  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    const std::string file = entry.path().string();
    if (entry.path().extension() != ".pdf" || file.find("password") != std::string::npos) continue;
    const int pages = std::min(PageCount(file), 4);
    for (int page = 1; page <= pages; ++page) {
      SCOPED_TRACE(file + " page " + std::to_string(page));
      const std::string png = (tmp.path / "q.png").string();
      const ShellRun run =
          Shell(std::string(QS_QSHOST_PATH) + " render " + Quote(file) + " --page " +
                std::to_string(page) + " --dpi 72 --output " + Quote(png));
      if (run.status != 0) {
        // A file the host cannot open says so; it is not drawn wrongly.
        EXPECT_NE(run.out.find(file), std::string::npos) << run.out;
        break;
      }
      const std::string base = (tmp.path / "p").string();
      ASSERT_EQ(Shell("pdftoppm -r 72 -gray -singlefile -f " + std::to_string(page) + " -l " +
                      std::to_string(page) + " " + Quote(file) + " " + Quote(base))
                    .status,
                0);
      EXPECT_LE(NoticeableDifference(ReadPng(png), ReadPgm(base + ".pgm")), 0.005);
      ++compared;
    }
  }
  EXPECT_GT(compared, 20);
}

// A page with a square annotation whose appearance paints it black: pdftoppm draws the
// annotation, qshost leaves it out.
TEST(QshostRender, AnnotationsAreLeftOut) {
  TempDir tmp;
  const std::string pdf = (tmp.path / "annotated.pdf").string();
  {
    QPDF q;
    q.emptyPDF();
    QPDFObjectHandle ap = q.newStream("0 g 0 0 100 100 re f");
    ap.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    ap.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    ap.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 100 100]"));
    QPDFObjectHandle annot = q.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Square /Rect [50 50 150 150] /F 4 >>"));
    annot.replaceKey("/AP", QPDFObjectHandle::parse("<< >>"));
    annot.getKey("/AP").replaceKey("/N", ap);
    QPDFObjectHandle page = q.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] /Resources << >> >>"));
    page.replaceKey("/Contents", q.newStream("1 0 0 rg 0 0 20 20 re f"));
    page.replaceKey("/Annots", QPDFObjectHandle::newArray({annot}));
    q.addPage(page, false);
    QPDFWriter w(q, pdf.c_str());
    w.write();
  }
  const std::string png = (tmp.path / "q.png").string();
  ASSERT_EQ(Shell(std::string(QS_QSHOST_PATH) + " render " + Quote(pdf) + " --page 1 --dpi 72 " +
                  "--output " + Quote(png))
                .status,
            0);
  ASSERT_EQ(Shell("pdftoppm -r 72 -gray -singlefile " + Quote(pdf) + " " +
                  Quote((tmp.path / "p").string()))
                .status,
            0);
  const Gray ours = ReadPng(png), theirs = ReadPgm((tmp.path / "p.pgm").string());
  ASSERT_EQ(ours.width, 200);
  ASSERT_EQ(ours.height, 200);
  EXPECT_LT(theirs.pixels[100 * 200 + 100], 30);  // the annotation, drawn by pdftoppm
  EXPECT_EQ(ours.pixels[100 * 200 + 100], 255);
  EXPECT_LT(ours.pixels[195 * 200 + 5], 200);  // the page's own red square
}

TEST(QshostRender, RefusesWhatCannotBeDrawn) {
  TempDir tmp;
  const std::string missing = (tmp.path / "missing.pdf").string();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"render", "render needs FILE.pdf and --page N"},
      {"render x.pdf", "render needs FILE.pdf and --page N"},
      {"render x.pdf --page 0", "--page takes a page number"},
      {"render x.pdf --page 1 --dpi 0", "--dpi takes a resolution"},
      {"render " + Quote(missing) + " --page 1", missing},
  };
  for (const auto& [args, message] : cases) {
    const ShellRun run = Shell(std::string(QS_QSHOST_PATH) + " " + args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_NE(run.out.find(message), std::string::npos) << args << ": " << run.out;
  }
  const std::string one = (fs::path(QS_SOURCE_DIR) / "host/tests/data/images/images.pdf").string();
  const ShellRun beyond = Shell(std::string(QS_QSHOST_PATH) + " render " + Quote(one) +
                                " --page 99 --output " + Quote((tmp.path / "x.png").string()));
  EXPECT_EQ(beyond.status, 2);
  EXPECT_NE(beyond.out.find("page 99 is not in the document (30 pages)"), std::string::npos)
      << beyond.out;
  EXPECT_FALSE(fs::exists(tmp.path / "x.png"));
}

// The libraries a qshost command loads (its own and those it opens later), as the dynamic
// loader reports them.
std::string LoadedLibraries(const std::string& args) {
  return Shell("LD_DEBUG=files " + std::string(QS_QSHOST_PATH) + " " + args +
               " 2>&1 | grep 'file='")
      .out;
}

// poppler, cairo and what they pull in are loaded by the commands that draw, and only by them.
TEST(QshostRender, OnlyCommandsThatDrawLoadTheRenderer) {
  TempDir tmp;
  const std::string pdf =
      Quote((fs::path(QS_SOURCE_DIR) / "host/tests/data/images/images.pdf").string());
  const struct {
    std::string args;
    bool draws;
  } cases[] = {
      {"rewrite " + pdf + " " + Quote((tmp.path / "out.pdf").string()), false},
      {"content " + pdf + " --pages 1", false},
      {"render " + pdf + " --page 1 --dpi 10 --output " + Quote((tmp.path / "p.png").string()),
       true},
  };
  for (const auto& c : cases) {
    const std::string loaded = LoadedLibraries(c.args);
    ASSERT_NE(loaded.find("libqpdf"), std::string::npos) << c.args;  // the report is there
    for (const char* library : {"libpoppler", "libcairo", "libqsrender", "libqsgdi"})
      EXPECT_EQ(loaded.find(library) != std::string::npos, c.draws) << c.args << ": " << library;
  }
}

// HarfBuzz, the JPEG 2000, JBIG2 and CCITT fax decoders and ICU live in modules loaded on
// first use: reading and writing back pages that hold such images, and the content report
// (whose text comes out as UTF-8), map none of them.
TEST(QshostModules, ARewriteMapsNoFontSubsetterImageCodecsOrIcu) {
  TempDir tmp;
  const std::string pdf =
      Quote((fs::path(QS_SOURCE_DIR) / "host/tests/data/images/images.pdf").string());
  for (const std::string& args :
       {"rewrite " + pdf + " " + Quote((tmp.path / "out.pdf").string()), "content " + pdf}) {
    const std::string loaded = LoadedLibraries(args);
    ASSERT_NE(loaded.find("libqpdf"), std::string::npos) << args;
    for (const char* library :
         {"libqsfontsubset", "libharfbuzz", "libglib", "libgraphite2", "libqsimagecodecs",
          "libopenjp2", "libjbig2dec", "libtiff", "libicu", "libqsunicode"})
      EXPECT_EQ(loaded.find(library), std::string::npos) << args << ": " << library;
  }
}

// The renderer is looked for beside qshost and in its ../lib, never through the loader's
// search path or the working folder: a qshost copied elsewhere refuses to draw, and says why.
TEST(QshostRender, TheRendererIsFoundBesideQshostOnly) {
  TempDir tmp;
  fs::create_directories(tmp.path / "bin");
  fs::copy_file(QS_QSHOST_PATH, tmp.path / "bin/qshost");
  const std::string lib = fs::path(QS_PLATFORM_LIB).parent_path().string();
  const std::string pdf = (fs::path(QS_SOURCE_DIR) / "host/tests/data/images/images.pdf").string();
  const ShellRun run = Shell("cd " + Quote(lib) + " && LD_LIBRARY_PATH=" + Quote(lib) + " " +
                             Quote((tmp.path / "bin/qshost").string()) + " render " + Quote(pdf) +
                             " --page 1 --output " + Quote((tmp.path / "p.png").string()));
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.out.find("the page renderer cannot be loaded: " + (tmp.path / "bin").string() +
                         "/libqsrender.so: cannot open shared object file"),
            std::string::npos)
      << run.out;
  EXPECT_FALSE(fs::exists(tmp.path / "p.png"));
}

}  // namespace qshost_render_test
