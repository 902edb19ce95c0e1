#pragma once
// MD5 digests (RFC 1321) of files, of every file of a folder (a digest manifest) and, beside
// the MD5, the CRC-32 of a file. Files are read in chunks of 4098 bytes.
//
// A digest text is 32 lower-case hexadecimal digits. The ".md5" side file of a file is its
// path with the extension replaced by ".md5" (the text before the last "." of the whole
// path, then ".md5"), holding the 32 digits and no line end. Side files and manifests are
// written beside their target and renamed over it, so none is ever half-written.

#include <cstddef>
#include <cstdint>
#include <memory>

#include <platform/Strings.h>

// One digest job. The first chunk, even an empty one, starts the digest; without any
// chunk there is no digest.
class CNorrMD5 {
 public:
  CNorrMD5();
  virtual ~CNorrMD5();
  CNorrMD5(const CNorrMD5&) = delete;
  CNorrMD5& operator=(const CNorrMD5&) = delete;

  void HashChunk(const void* data, std::size_t size);
  // True once a chunk was hashed.
  bool HasDigest() const;
  // The digest of the chunks so far; false, with the output untouched, when no chunk was
  // hashed. Ends the digest: the next chunk starts a new one.
  bool FinishDigest(unsigned char digest[16]);
  bool FinishDigestText(CString& digest);

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

// The ".md5" side-file path of a file.
CString MD5SideFilePath(const CString& path);

// The digest of a file's content, with its byte count. The digest text is emptied first; an
// empty file has the digest of empty input. With `writeSideFile` the digest is also written
// to the ".md5" side file (one that cannot be written is skipped). False, with the byte
// count untouched, when the file cannot be opened or read.
bool FileDigestMD5(const CStringW& path, CString& digest, bool writeSideFile,
                   std::int64_t* byteCount = nullptr);
bool FileDigestMD5A(const CString& path, CString& digest, bool writeSideFile,
                    std::int64_t* byteCount = nullptr);
// The digest and the CRC-32 (as an unsigned decimal number) of a file's content; both texts
// are emptied first. False when the file cannot be opened or read.
bool FileDigestWithCrcA(const CString& path, CString& digest, CString& crc, bool writeSideFile);

// Writes the manifest of the folder's files with the extension (given without its point),
// in sub-folders too when asked: one line "<digest> <path>\r\n" per file, the path being the
// listed path without the first (length of `folder`) characters. `count` receives the number
// of files listed (a file that cannot be read is counted but has no line; a folder whose
// name ends in the extension is neither). False, with no manifest, for a null argument (the
// count untouched), a folder without such files, or a manifest that cannot be written.
bool FolderDigestManifest(const char* folder, const char* extension, const char* manifestPath,
                          bool recursive, int& count);

// The table of the standard reflected CRC-32 (polynomial 0x04C11DB7), 256 entries.
const std::uint32_t* BuildCrc32Table();
// The lowest `bits` bits of the value in reverse order; the other bits 0.
std::uint32_t ReflectBits(std::uint32_t value, int bits);
