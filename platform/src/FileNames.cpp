#include <platform/FileNames.h>

namespace qs::platform {

CString CutFileName(const CString& name, std::size_t bytes) {
  if (name.size() <= bytes) return name;
  std::size_t end = bytes;
  // A continuation byte (10xxxxxx) belongs to the character before it.
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

CString TemporaryPathBeside(const CString& path, const CString& before, const CString& after) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t nameStart = slash == CString::npos ? 0 : slash + 1;
  const CString folder = path.substr(0, nameStart);
  const CString name = path.substr(nameStart);
  const std::size_t extra = before.size() + after.size();
  const std::size_t room = extra < kMaxFileNameBytes ? kMaxFileNameBytes - extra : 0;
  return folder + before + CutFileName(name, room) + after;
}

CString WithCounter(const CString& path, int n) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t nameStart = slash == CString::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  const CString counter = "_" + std::to_string(n);
  const bool extension = dot != CString::npos && dot > nameStart;
  const CString folder = path.substr(0, nameStart);
  CString stem = path.substr(nameStart, extension ? dot - nameStart : CString::npos);
  CString tail = extension ? path.substr(dot) : CString();
  // A name that would pass the longest a name may be loses the end of its stem (at a
  // character), or, when the extension alone leaves no room, of the whole name.
  if (stem.size() + counter.size() + tail.size() > kMaxFileNameBytes) {
    if (counter.size() + tail.size() >= kMaxFileNameBytes) {
      stem = CutFileName(stem + tail, kMaxFileNameBytes - counter.size());
      tail.clear();
    } else {
      stem = CutFileName(stem, kMaxFileNameBytes - counter.size() - tail.size());
    }
  }
  return folder + stem + counter + tail;
}

}  // namespace qs::platform
