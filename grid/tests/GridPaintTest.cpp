// Painting a small grid: the pixels of its window compared with a committed reference
// picture. After an intended change of the drawing, write the reference again with
//   QS_UPDATE_REFERENCE=1 ctest --test-dir build -R GridPaint
// (through ctest, which gives the test its fixed set of fonts)
// and look at grid/tests/data/paint-small.png before committing it.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <grid/GridCtrl.h>

namespace grid_paint_test {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;  // rows top-down
};

void PutU32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

std::uint32_t GetU32(const std::string& in, size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v = (v << 8) | static_cast<unsigned char>(in[at + static_cast<size_t>(i)]);
  return v;
}

void Chunk(std::string& out, const char* type, const std::string& data) {
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  PutU32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                               static_cast<uInt>(body.size()))));
}

// An 8-bit RGB PNG with no row filters.
bool WritePng(const std::string& path, const Picture& picture) {
  std::string raw;
  for (int y = 0; y < picture.height; ++y) {
    raw += '\0';
    raw.append(
        reinterpret_cast<const char*>(&picture.rgb[static_cast<size_t>(y * picture.width * 3)]),
        static_cast<size_t>(picture.width * 3));
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  if (compress(reinterpret_cast<Bytef*>(packed.data()), &size,
               reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size())) != Z_OK)
    return false;
  packed.resize(size);
  std::string header;
  PutU32(header, static_cast<std::uint32_t>(picture.width));
  PutU32(header, static_cast<std::uint32_t>(picture.height));
  header += std::string("\x08\x02\x00\x00\x00", 5);
  std::string png = "\x89PNG\r\n\x1a\n";
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", "");
  std::ofstream(path, std::ios::binary) << png;
  return true;
}

// Reads what WritePng writes.
bool ReadPng(const std::string& path, Picture& picture) {
  std::ifstream in(path, std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (png.size() < 8 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
  std::string packed;
  for (size_t at = 8; at + 8 <= png.size();) {
    const std::uint32_t length = GetU32(png, at);
    const std::string type = png.substr(at + 4, 4);
    if (type == "IHDR") {
      picture.width = static_cast<int>(GetU32(png, at + 8));
      picture.height = static_cast<int>(GetU32(png, at + 12));
    } else if (type == "IDAT") {
      packed += png.substr(at + 8, length);
    }
    at += 12 + length;
  }
  uLongf size = static_cast<uLongf>(picture.height) * static_cast<uLongf>(picture.width * 3 + 1);
  std::string raw(size, '\0');
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                 reinterpret_cast<const Bytef*>(packed.data()),
                 static_cast<uLong>(packed.size())) != Z_OK)
    return false;
  picture.rgb.clear();
  for (int y = 0; y < picture.height; ++y) {
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(picture.width * 3 + 1);
    if (raw[row] != '\0') return false;
    picture.rgb.insert(picture.rgb.end(), raw.begin() + static_cast<long>(row) + 1,
                       raw.begin() + static_cast<long>(row) + 1 + picture.width * 3);
  }
  return true;
}

Picture Capture(HDC dc, int width, int height) {
  Picture picture{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      picture.rgb.push_back(GetRValue(c));
      picture.rgb.push_back(GetGValue(c));
      picture.rgb.push_back(GetBValue(c));
    }
  return picture;
}

TEST(GridPaint, SmallGridMatchesItsReference) {
  qs::platform::DestroyThreadWindows();
  // The dictionary editor's shape: a fixed row and column, a sorted header, a focus cell
  // in a selected row and a cell with colours of its own.
  CGridCtrl grid(4, 3, 1, 1);
  ASSERT_TRUE(grid.Create(RECT{0, 0, 240, 110}, nullptr, 1, WS_POPUP | WS_VISIBLE));
  grid.SetColumnWidth(0, 30);
  grid.SetCellTextW(0, 1, u"Word");
  grid.SetCellTextW(0, 2, u"Code");
  const char16_t* words[] = {u"Smith", u"Иванов", u"東京"};
  for (int row = 1; row <= 3; ++row) {
    grid.SetCellTextW(row, 0, std::u16string(1, static_cast<char16_t>(u'0' + row)).c_str());
    grid.SetCellTextW(row, 1, words[row - 1]);
    grid.SetCellTextW(row, 2, u"b(6)");
  }
  grid.SetItemBkColour(3, 2, RGB(255, 255, 0));
  grid.SetItemFgColour(3, 2, RGB(200, 0, 0));
  grid.SetSortColumn(1);
  grid.SetSelectionStartCell({2, 1});
  grid.SelectRows({2, 1});
  grid.SetFocusCell(2, 1);

  HDC dc = qs::platform::WindowSurface(grid.GetSafeHwnd());
  ASSERT_NE(dc, nullptr);
  grid.OnDraw(dc);
  const Picture painted = Capture(dc, 240, 110);

  const std::string path = std::string(QS_GRID_TEST_DATA) + "/paint-small.png";
  const char* update = std::getenv("QS_UPDATE_REFERENCE");
  if (update != nullptr && std::string(update) == "1") {
    ASSERT_TRUE(WritePng(path, painted));
  }
  Picture reference;
  ASSERT_TRUE(ReadPng(path, reference)) << path;
  ASSERT_EQ(reference.width, painted.width);
  ASSERT_EQ(reference.height, painted.height);
  size_t differing = 0;
  for (size_t i = 0; i < painted.rgb.size(); i += 3) {
    if (painted.rgb[i] != reference.rgb[i] || painted.rgb[i + 1] != reference.rgb[i + 1] ||
        painted.rgb[i + 2] != reference.rgb[i + 2])
      ++differing;
  }
  EXPECT_EQ(differing, 0u) << "pixels differ from " << path;

  // Spot checks that do not depend on fonts: the selected row's highlight, the grid line
  // colour below a plain cell and the own background colour.
  RECT cell{};
  ASSERT_TRUE(grid.GetCellRect(2, 2, &cell));
  EXPECT_EQ(GetPixel(dc, cell.left + 2, cell.top + 2),
            qs::grid::SysColor(qs::grid::COLOR_HIGHLIGHT));
  ASSERT_TRUE(grid.GetCellRect(1, 2, &cell));
  EXPECT_EQ(GetPixel(dc, cell.left + 2, cell.bottom), grid.GetGridLineColor());
  ASSERT_TRUE(grid.GetCellRect(3, 2, &cell));
  EXPECT_EQ(GetPixel(dc, cell.left + 1, cell.top + 1), RGB(255, 255, 0));
  qs::platform::DestroyThreadWindows();
}

}  // namespace grid_paint_test
