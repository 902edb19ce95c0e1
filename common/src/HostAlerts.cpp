#include <common/HostAlerts.h>

#include <common/HostOwners.h>

#include <algorithm>
#include <memory>

#include <common/HostText.h>
#include <common/TextEncoding.h>
#include <host/HostCalls.h>

namespace {}  // namespace

char* MakePdfTextCopyW(const CStringW& text, ASInt32& byteLength) {
  byteLength = 0;
  return CHostText(text).CopyPDText(&byteLength);
}

void ShowHostNoteW(const CStringW& text) {
  // The alert takes host-encoded text or marked UTF-16. A PDF text string in PDFDocEncoding
  // is neither (its bytes above 0x7F are not UTF-8), so the text goes as marked UTF-16.
  const HostMemory<char> message(ToUtf16BEWithBOM(text));
  AVAlertNote(message.get());
}

void ShowListAlert(const CString& title, const CStringArray& lines, int maxLines) {
  if (lines.empty()) return;
  const size_t shown = std::min(lines.size(), static_cast<size_t>(std::max(maxLines, 0)));
  CString text = title + "\n";
  for (size_t i = 0; i < shown; ++i) text += lines[i] + "\n";
  if (shown < lines.size()) text += ".................";
  AVAlertNote(text.c_str());
}
