// The bitmap writer: the header fields and pixel order of the file, and writes that fail
// leaving nothing behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include <common/BitmapFile.h>

#include "FileTestSupport.h"

namespace bitmap_file_test {

using BitmapFileTest = qs::test::TempHomeTest;

std::uint32_t U32(const std::string& bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8) |
         (static_cast<unsigned char>(bytes[at + 2]) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24);
}
std::uint16_t U16(const std::string& bytes, size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// A 3 × 2 bitmap: top row red, green, blue; bottom row white, black, grey.
struct Picture {
  Picture() {
    HDC screen = GetDC(nullptr);
    bitmap = CreateCompatibleBitmap(screen, 3, 2);
    ReleaseDC(nullptr, screen);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
    const COLORREF colours[2][3] = {{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
                                    {RGB(255, 255, 255), RGB(0, 0, 0), RGB(128, 128, 128)}};
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) SetPixel(dc, x, y, colours[y][x]);
  }
  ~Picture() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HBITMAP bitmap;
  HDC dc;
  HGDIOBJ old;
};

TEST_F(BitmapFileTest, WritesHeaderAndBottomUpPixels) {
  Picture picture;
  ASSERT_TRUE(SaveBitmapToFile(Path("out.bmp"), picture.dc, picture.bitmap));
  const std::string file = Read("out.bmp");
  ASSERT_EQ(file.size(), 78u);  // 14 + 40 + 24
  EXPECT_EQ(file.substr(0, 2), "BM");
  EXPECT_EQ(U32(file, 2), 78u);
  EXPECT_EQ(U32(file, 6), 0u);
  EXPECT_EQ(U32(file, 10), 54u);
  EXPECT_EQ(U32(file, 14), 40u);
  EXPECT_EQ(U32(file, 18), 3u);
  EXPECT_EQ(U32(file, 22), 2u);
  EXPECT_EQ(U16(file, 26), 1u);
  EXPECT_EQ(U16(file, 28), 32u);
  for (size_t at = 30; at < 54; at += 4) EXPECT_EQ(U32(file, at), 0u) << at;
  const std::string pixels = file.substr(54);
  EXPECT_EQ(pixels, std::string("\xFF\xFF\xFF\0\0\0\0\0\x80\x80\x80\0"  // bottom row first
                                "\0\0\xFF\0\0\xFF\0\0\xFF\0\0\0",
                                24));
}

// A failed write answers false and leaves no partial file: a device that is full, a path
// through a regular file, and a file-size limit below the file's size (the old file kept).
TEST_F(BitmapFileTest, FailedWritesLeaveNothingBehind) {
  Picture picture;
  EXPECT_FALSE(SaveBitmapToFile("/dev/full", picture.dc, picture.bitmap));
  Write("plain", "x");
  EXPECT_FALSE(SaveBitmapToFile(Path("plain/out.bmp"), picture.dc, picture.bitmap));
  EXPECT_FALSE(SaveBitmapToFile("", picture.dc, picture.bitmap));
  EXPECT_FALSE(SaveBitmapToFile(Path("none.bmp"), picture.dc, nullptr));

  Write("kept.bmp", "old");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{60, 60};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(SaveBitmapToFile(Path("kept.bmp"), picture.dc, picture.bitmap) ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was reported as success";
  EXPECT_EQ(Read("kept.bmp"), "old");
  EXPECT_EQ(Names(""), (std::vector<std::string>{"home", "kept.bmp", "plain"}));
}

}  // namespace bitmap_file_test
