/*
 * Saves a bitmap as an uncompressed 32-bit BMP file. The pixels are fetched first and the 54
 * header bytes built in memory, so the file is opened only once everything to be written is at
 * hand. Both parts go into a replacement file, which is committed only after complete writes.
 */
#include <common/BitmapFile.h>
#include <common/ReplacementFile.h>

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace {

void Put16(std::vector<unsigned char>& out, std::uint32_t value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void Put32(std::vector<unsigned char>& out, std::uint32_t value) {
  // Low half first, which together with Put16 gives the little-endian order of BMP fields on any
  // host.
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    // write may take only part of the data, so the loop goes on from the first byte not yet
    // written.
    const ssize_t put = write(fd, data, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

bool SaveBitmapToFile(const CString& fileName, HDC dc, HBITMAP bitmap) {
  if (fileName.empty() || bitmap == nullptr) return false;
  BITMAP bm{};
  if (GetObject(bitmap, sizeof bm, &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
  const std::uint32_t width = static_cast<std::uint32_t>(bm.bmWidth);
  const std::uint32_t height = static_cast<std::uint32_t>(bm.bmHeight);
  // Rows are padded to four bytes; at 32 bits a pixel this adds nothing: width 5 gives (160 + 31)
  // / 32 * 4 = 20 bytes.
  const std::uint32_t imageSize = height * ((width * 32 + 31) / 32) * 4;

  BITMAPINFO info{};
  // The positive height asks for rows from the bottom up, matching the height written to the file.
  info.bmiHeader = BITMAPINFOHEADER{40, bm.bmWidth, bm.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<unsigned char> pixels(imageSize);
  if (GetDIBits(dc, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS) !=
      static_cast<int>(height))
    return false;

  std::vector<unsigned char> header;
  header.reserve(54);
  Put16(header, 0x4D42);  // "BM"
  Put32(header, 54 + imageSize);
  Put32(header, 0);
  // The pixels start after the 14-byte file header and the 40-byte info header.
  Put32(header, 54);
  Put32(header, 40);
  Put32(header, width);
  Put32(header, height);
  Put16(header, 1);
  Put16(header, 32);
  Put32(header, 0);  // no compression
  Put32(header, 0);  // image size: 0, as for uncompressed pixels
  for (int i = 0; i < 4; ++i) Put32(header, 0);

  CReplacementFile file;
  if (!file.Open(fileName, false)) return false;
  if (!WriteAll(file.Fd(), header.data(), header.size()) ||
      !WriteAll(file.Fd(), pixels.data(), pixels.size())) {
    file.Discard();
    return false;
  }
  return file.Commit();
}
