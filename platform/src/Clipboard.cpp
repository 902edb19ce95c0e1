#include <platform/Clipboard.h>
#include <platform/Desktop.h>
#include <platform/Unicode.h>

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

struct Entry {
  HGLOBAL data = nullptr;
  bool synthesised = false;  // made from another format; dropped when that one changes
};

struct ClipboardState {
  std::mutex lock;
  std::optional<std::thread::id> opener;
  HWND openerWindow = nullptr;
  HWND owner = nullptr;
  std::map<UINT, Entry> formats;
  bool changed = false;  // emptied or set since it was opened: the desktop hears at the close
  bool fetched = false;  // the desktop's text was taken since it was opened (blocks handed out
                         // stay valid until the close)
};

ClipboardState& State() {
  static ClipboardState* state = new ClipboardState();  // its blocks live as long as the process
  return *state;
}

bool OpenedByCaller(const ClipboardState& state) {
  return state.opener.has_value() && *state.opener == std::this_thread::get_id();
}

// The format a text format is made from, 0 when it is not made from another.
UINT SourceOf(UINT format) {
  if (format == CF_TEXT) return CF_UNICODETEXT;
  if (format == CF_UNICODETEXT) return CF_TEXT;
  return 0;
}

void FreeEntry(Entry& entry) {
  if (entry.data != nullptr) GlobalFree(entry.data);
  entry.data = nullptr;
}

HGLOBAL BlockOf(const void* bytes, std::size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (block == nullptr) return nullptr;
  void* target = GlobalLock(block);
  std::memcpy(target, bytes, size);
  GlobalUnlock(block);
  return block;
}

// The text of `from` converted to the format `to`, as a new block with its terminating zero.
HGLOBAL Convert(HGLOBAL from, UINT to) {
  const std::size_t size = GlobalSize(from);
  const auto* bytes = static_cast<const unsigned char*>(GlobalLock(from));
  if (bytes == nullptr) return nullptr;
  HGLOBAL result = nullptr;
  if (to == CF_TEXT) {
    std::u16string wide;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
      const char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
      if (unit == 0) break;
      wide.push_back(unit);
    }
    const std::string narrow = qs::platform::Utf16ToUtf8(wide);
    result = BlockOf(narrow.c_str(), narrow.size() + 1);
  } else {
    const auto* text = reinterpret_cast<const char*>(bytes);
    const std::string narrow(text, strnlen(text, size));
    const std::u16string wide = qs::platform::Utf8ToUtf16(narrow);
    std::string out;
    for (char16_t unit : wide) {
      out.push_back(static_cast<char>(unit & 0xFF));
      out.push_back(static_cast<char>(unit >> 8));
    }
    out.append(2, '\0');
    result = BlockOf(out.data(), out.size());
  }
  GlobalUnlock(from);
  return result;
}

// The text a block of the format holds, as UTF-8.
std::string TextOfBlock(HGLOBAL block, UINT format) {
  const std::size_t size = GlobalSize(block);
  const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
  if (bytes == nullptr) return {};
  std::string text;
  if (format == CF_UNICODETEXT) {
    std::u16string wide;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
      const auto unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
      if (unit == 0) break;
      wide.push_back(unit);
    }
    text = qs::platform::Utf16ToUtf8(wide);
  } else {
    const auto* narrow = reinterpret_cast<const char*>(bytes);
    text.assign(narrow, strnlen(narrow, size));
  }
  GlobalUnlock(block);
  return text;
}

// While a screen lends its desktop, text another program put on the display's clipboard
// replaces what the process held (read before the lock is taken: reading runs the display's
// loop, which may come back here).
void TakeDesktopText(ClipboardState& state) {
  qs::platform::Desktop* desktop = qs::platform::GetDesktop();
  if (desktop == nullptr || desktop->OwnsClipboard()) return;
  std::string text;
  const bool read = desktop->ReadClipboardText(text);
  std::lock_guard<std::mutex> guard(state.lock);
  for (auto& [format, entry] : state.formats) FreeEntry(entry);
  state.formats.clear();
  state.owner = nullptr;
  if (!read) return;
  if (HGLOBAL block = BlockOf(text.c_str(), text.size() + 1))
    state.formats[CF_TEXT] = Entry{block, false};
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  ClipboardState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.opener.has_value() && !OpenedByCaller(state)) return 0;
  state.opener = std::this_thread::get_id();
  state.openerWindow = owner;
  state.changed = false;
  state.fetched = false;
  return 1;
}

BOOL CloseClipboard() {
  ClipboardState& state = State();
  std::string text;
  bool offer = false;
  {
    std::lock_guard<std::mutex> guard(state.lock);
    if (!OpenedByCaller(state)) return 0;
    state.opener.reset();
    state.openerWindow = nullptr;
    // What the process put there is offered to other programs as text.
    for (const UINT format : {CF_UNICODETEXT, CF_TEXT}) {
      const auto found = state.formats.find(format);
      if (!state.changed || offer || found == state.formats.end() || found->second.synthesised)
        continue;
      text = TextOfBlock(found->second.data, format);
      offer = true;
    }
    state.changed = false;
  }
  if (qs::platform::Desktop* desktop = qs::platform::GetDesktop(); desktop != nullptr && offer)
    desktop->WriteClipboardText(text);
  return 1;
}

BOOL EmptyClipboard() {
  ClipboardState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (!OpenedByCaller(state)) return 0;
  for (auto& [format, entry] : state.formats) FreeEntry(entry);
  state.formats.clear();
  state.owner = state.openerWindow;
  state.changed = true;
  return 1;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL data) {
  ClipboardState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (!OpenedByCaller(state) || data == nullptr || GlobalLock(data) == nullptr) return nullptr;
  GlobalUnlock(data);
  // What was made from the other text format, or from this one, is out of date.
  for (auto it = state.formats.begin(); it != state.formats.end();) {
    if (it->first == format || (it->second.synthesised && SourceOf(it->first) == format)) {
      if (it->second.data != data) FreeEntry(it->second);
      it = state.formats.erase(it);
    } else {
      ++it;
    }
  }
  state.formats[format] = Entry{data, false};
  state.changed = true;
  return data;
}

HGLOBAL GetClipboardData(UINT format) {
  ClipboardState& state = State();
  bool fetch = false;
  {
    std::lock_guard<std::mutex> guard(state.lock);
    if (!OpenedByCaller(state)) return nullptr;
    fetch = (format == CF_TEXT || format == CF_UNICODETEXT) && !state.changed && !state.fetched;
    if (fetch) state.fetched = true;
  }
  if (fetch) TakeDesktopText(state);
  std::lock_guard<std::mutex> guard(state.lock);
  if (!OpenedByCaller(state)) return nullptr;
  const auto found = state.formats.find(format);
  if (found != state.formats.end()) return found->second.data;
  const UINT source = SourceOf(format);
  const auto from = source != 0 ? state.formats.find(source) : state.formats.end();
  if (from == state.formats.end() || from->second.synthesised) return nullptr;
  HGLOBAL made = Convert(from->second.data, format);
  if (made == nullptr) return nullptr;
  state.formats[format] = Entry{made, true};
  return made;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  ClipboardState& state = State();
  if (qs::platform::Desktop* desktop = qs::platform::GetDesktop();
      desktop != nullptr && !desktop->OwnsClipboard() &&
      (format == CF_TEXT || format == CF_UNICODETEXT))
    return desktop->ClipboardHasText() ? 1 : 0;
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.formats.count(format) != 0) return 1;
  const UINT source = SourceOf(format);
  return source != 0 && state.formats.count(source) != 0 ? 1 : 0;
}

HWND GetClipboardOwner() {
  ClipboardState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.owner;
}
