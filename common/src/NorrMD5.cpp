/*
 * Computes MD5 digests, and a CRC-32 on request, of data chunks, single files and the files of a
 * folder. The file functions open an InputFile, let DigestFile feed it piece by piece to a
 * CNorrMD5, then take the digest as text and may write it to a side file. The folder function runs
 * the same steps for each listed file and collects the lines in a replacement file that is
 * committed last. A digest can only be finished after at least one HashChunk call, which may be
 * empty.
 */
#include <common/NorrMD5.h>

#include <fcntl.h>
#include <nettle/md5.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <common/FileOps.h>
#include <common/Filename.h>
#include <common/FolderList.h>
#include <common/ReplacementFile.h>
#include <common/TextDigest.h>

namespace {

// The digests do not depend on this size, but DigestFile takes any read shorter than its buffer as
// the end of the file.
constexpr std::size_t kChunkSize = 4098;

// A file opened for reading, closed with its owner.
class InputFile {
 public:
  // A failed open leaves m_fd negative, so callers ask IsOpen before reading. O_CLOEXEC keeps the
  // descriptor out of programs started through exec.
  explicit InputFile(const CString& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~InputFile() {
    if (m_fd >= 0) ::close(m_fd);
  }
  // A copy would close the same descriptor a second time.
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool IsOpen() const { return m_fd >= 0; }
  // Fills the buffer as far as the file goes; -1 on a read error (a folder gives one too).
  long Read(unsigned char* buffer, std::size_t size) {
    // read may return fewer bytes than asked before the end of the file. The loop goes on until
    // the buffer is full or read gives 0, because DigestFile would otherwise stop early on a short
    // count.
    std::size_t got = 0;
    while (got < size) {
      const ssize_t n = ::read(m_fd, buffer + got, size - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return -1;
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    return static_cast<long>(got);
  }

 private:
  int m_fd;
};

// write may take only part of the data, so the pointer and the rest move on by what was accepted.
// A result of 0 counts as failure, which keeps the loop from running forever.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Writes the digest into the side file; a side file that cannot be written is skipped.
void WriteSideFile(const CString& path, const CString& digest) {
  CReplacementFile file;
  if (!file.Open(MD5SideFilePath(path), false)) return;
  // Commit is reached only after the whole digest has been written.
  if (WriteAll(file.Fd(), digest.data(), digest.size())) file.Commit();
}

// Digests the whole file (and its CRC-32 when asked). The first chunk is hashed even when
// empty, so an empty file has the digest of empty input. False on a read error.
bool DigestFile(InputFile& file, CNorrMD5& md5, std::int64_t& bytes, uLong* crc) {
  std::vector<unsigned char> chunk(kChunkSize);
  bytes = 0;
  // A file of exactly 4098 bytes takes two rounds: a full chunk, then an empty one that ends the
  // loop.
  for (;;) {
    const long n = file.Read(chunk.data(), chunk.size());
    if (n < 0) return false;
    bytes += n;
    md5.HashChunk(chunk.data(), static_cast<std::size_t>(n));
    // The CRC continues from the value passed in, so the caller must seed it first.
    if (crc != nullptr) *crc = crc32(*crc, chunk.data(), static_cast<uInt>(n));
    if (static_cast<std::size_t>(n) < chunk.size()) return true;
  }
}

}  // namespace

// started tells whether context has been initialised; the methods touch context only through that
// flag.
struct CNorrMD5::State {
  md5_ctx context;
  bool started = false;
};

CNorrMD5::CNorrMD5() : m_state(std::make_unique<State>()) {}

// Defined here because State must be a complete type where its owner deletes it.
CNorrMD5::~CNorrMD5() = default;

// The context is initialised by the first chunk, even one of size 0. After that HasDigest is true
// and the digest of empty input can be taken.
void CNorrMD5::HashChunk(const void* data, std::size_t size) {
  if (!m_state->started) {
    md5_init(&m_state->context);
    m_state->started = true;
  }
  if (size > 0) md5_update(&m_state->context, size, static_cast<const uint8_t*>(data));
}

bool CNorrMD5::HasDigest() const { return m_state->started; }

// Writes 16 bytes and clears started, so a second call returns false until new data comes, and the
// next HashChunk begins a fresh digest.
bool CNorrMD5::FinishDigest(unsigned char digest[16]) {
  if (!m_state->started) return false;
  md5_digest(&m_state->context, MD5_DIGEST_SIZE, digest);
  m_state->started = false;
  return true;
}

bool CNorrMD5::FinishDigestText(CString& digest) {
  unsigned char value[16];
  if (!FinishDigest(value)) return false;
  FormatDigestHex(value, digest, false);
  return true;
}

CString MD5SideFilePath(const CString& path) { return StripExtensionA(path) + ".md5"; }

bool FileDigestMD5(const CStringW& path, CString& digest, bool writeSideFile,
                   std::int64_t* byteCount) {
  return FileDigestMD5A(NativePath(path), digest, writeSideFile, byteCount);
}

// The narrow path is used as it is, so a file name that is not UTF-8 still opens.
bool FileDigestMD5A(const CString& path, CString& digest, bool writeSideFile,
                    std::int64_t* byteCount) {
  digest.clear();
  CNorrMD5 md5;
  InputFile file(NativePathA(path));
  if (!file.IsOpen()) return false;
  std::int64_t bytes = 0;
  if (!DigestFile(file, md5, bytes, nullptr)) return false;
  // Set only after the whole file was read; a failed open or read leaves the caller's count as it
  // was.
  if (byteCount != nullptr) *byteCount = bytes;
  if (!md5.FinishDigestText(digest)) return false;
  if (writeSideFile) WriteSideFile(NativePathA(path), digest);
  return true;
}

// The CRC is written as an unsigned decimal number, not in hex: the nine bytes "123456789" give
// 3421780262.
bool FileDigestWithCrcA(const CString& path, CString& digest, CString& crc, bool writeSideFile) {
  digest.clear();
  crc.clear();
  CNorrMD5 md5;
  InputFile file(NativePathA(path));
  if (!file.IsOpen()) return false;
  std::int64_t bytes = 0;
  uLong value = crc32(0, nullptr, 0);
  if (!DigestFile(file, md5, bytes, &value)) return false;
  char text[16];
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
  crc = text;
  if (!md5.FinishDigestText(digest)) return false;
  if (writeSideFile) WriteSideFile(NativePathA(path), digest);
  return true;
}

// Writes one line per file: digest, space, path without the folder prefix, CRLF. The prefix is cut
// by length alone, so with folder "/data" the file "/data/a/b.pdf" is listed as "/a/b.pdf". An
// empty file list returns false before any manifest is opened.
bool FolderDigestManifest(const char* folder, const char* extension, const char* manifestPath,
                          bool recursive, int& count) {
  if (folder == nullptr || extension == nullptr || manifestPath == nullptr) return false;
  count = 0;
  CStringArray files;
  ListFilesWithExtension(folder, extension, files, recursive);
  if (files.empty()) return false;

  const std::size_t folderLength = CString(folder).size();
  CReplacementFile manifest;
  if (!manifest.Open(NativePathA(manifestPath), false)) return false;
  for (const CString& path : files) {
    std::error_code error;
    if (std::filesystem::is_directory(NativePathA(path), error)) continue;
    // Counted before the file is opened, so count also includes files that cannot be read and get
    // no line.
    ++count;
    InputFile file(NativePathA(path));
    if (!file.IsOpen()) continue;
    CNorrMD5 md5;
    std::int64_t bytes = 0;
    CString digest;
    if (!DigestFile(file, md5, bytes, nullptr) || !md5.FinishDigestText(digest)) continue;
    const CString line = digest + " " +
                         (path.size() > folderLength ? path.substr(folderLength) : CString()) +
                         "\r\n";
    if (!WriteAll(manifest.Fd(), line.data(), line.size())) return false;
  }
  return manifest.Commit();
}

// The table belongs to zlib and must not be freed or changed. The cast needs zlib's entries to be
// 32 bits wide, which the assertion checks at compile time.
const std::uint32_t* BuildCrc32Table() {
  static_assert(sizeof(z_crc_t) == sizeof(std::uint32_t));
  return reinterpret_cast<const std::uint32_t*>(get_crc_table());
}

// Mirrors the lowest bits of value and drops those above: value 1 with 8 bits gives 128, value 3
// with 4 bits gives 12.
std::uint32_t ReflectBits(std::uint32_t value, int bits) {
  std::uint32_t reflected = 0;
  for (int i = 0; i < bits && i < 32; ++i) {
    if (value & (std::uint32_t{1} << i)) reflected |= std::uint32_t{1} << (bits - 1 - i);
  }
  return reflected;
}
