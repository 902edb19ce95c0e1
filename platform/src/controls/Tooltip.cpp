// Tooltip windows: the tools registered with them, each named by its window and identifier,
// and their texts.
#include <algorithm>
#include <vector>

#include <platform/Unicode.h>

#include "../WindowInternal.h"
#include "ControlInternal.h"

namespace qs::platform::controls {

using qs::platform::detail::CopyWide;

namespace {

// `window` and `id` together are the key; AddTool keeps at most one tool for each pair.
struct Tool {
  UINT flags = 0;
  HWND window = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  std::u16string text;
};

struct TooltipState {
  std::vector<Tool> tools;
};

// A text pointer that is a resource number or the callback marker ((LPSTR)-1), not text.
bool IsTextPointer(const void* text) {
  // Null also fails the test, so callers that accept a null text check for it separately. 0xFFFF
  // counts as a resource number, 0x10000 as a pointer.
  const auto value = reinterpret_cast<ULONG_PTR>(text);
  return value > 0xFFFF && value != static_cast<ULONG_PTR>(-1);
}

// A template because the ANSI and wide records are different types with the same key fields. The
// iterator is good only until `tools` next changes.
template <class Info>
std::vector<Tool>::iterator FindTool(TooltipState& tips, const Info& info) {
  return std::find_if(tips.tools.begin(), tips.tools.end(), [&](const Tool& tool) {
    return tool.window == info.hwnd && tool.id == info.uId;
  });
}

// Adding a tool whose key is already registered replaces it in place, so the count and the
// enumeration order stay the same. The text arrives already converted, which lets both record
// types share this code.
template <class Info>
bool AddTool(TooltipState& tips, const Info* info, std::u16string text) {
  if (info == nullptr) return false;
  Tool tool{info->uFlags, info->hwnd, info->uId, info->rect, std::move(text)};
  const auto found = FindTool(tips, *info);
  if (found != tips.tools.end())
    *found = std::move(tool);
  else
    tips.tools.push_back(std::move(tool));
  return true;
}

}  // namespace

LRESULT TooltipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TooltipState* tips = TrackState<TooltipState>(window, message);
  if (tips == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case TTM_ADDTOOLA: {
      const auto* info = reinterpret_cast<const TTTOOLINFOA*>(lParam);
      // A null text registers the tool with an empty one. A resource number or the callback marker
      // is refused before anything is stored, because it cannot be read as characters.
      if (info == nullptr || (info->lpszText != nullptr && !IsTextPointer(info->lpszText)))
        return false;
      // Narrow text is taken as UTF-8 and kept as UTF-16, the one form the state holds.
      return AddTool(
          *tips, info,
          info->lpszText != nullptr ? qs::platform::Utf8ToUtf16(info->lpszText) : std::u16string());
    }
    case TTM_ADDTOOLW: {
      const auto* info = reinterpret_cast<const TTTOOLINFOW*>(lParam);
      if (info == nullptr || (info->lpszText != nullptr && !IsTextPointer(info->lpszText)))
        return false;
      return AddTool(*tips, info, TextOf(info->lpszText));
    }
    case TTM_DELTOOLA:
    case TTM_DELTOOLW: {
      // Both records name the tool by the same leading fields.
      const auto* info = reinterpret_cast<const TTTOOLINFOW*>(lParam);
      // Deleting a tool that is not registered changes nothing, and the answer is 0 in either
      // case.
      if (info != nullptr) {
        const auto found = FindTool(*tips, *info);
        if (found != tips->tools.end()) tips->tools.erase(found);
      }
      return 0;
    }
    case TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(tips->tools.size());
    case TTM_ENUMTOOLSW: {
      auto* info = reinterpret_cast<TTTOOLINFOW*>(lParam);
      // wParam is a position in registration order. The text is not part of the answer;
      // TTM_GETTEXTW returns it.
      if (info == nullptr || wParam >= tips->tools.size()) return false;
      const Tool& tool = tips->tools[wParam];
      info->uFlags = tool.flags;
      info->hwnd = tool.window;
      info->uId = tool.id;
      info->rect = tool.rect;
      return true;
    }
    case TTM_GETTEXTW: {
      auto* info = reinterpret_cast<TTTOOLINFOW*>(lParam);
      if (info == nullptr || info->lpszText == nullptr) return 0;
      const auto found = FindTool(*tips, *info);
      // wParam is the buffer's size in characters. An unknown tool yields an empty string, so the
      // caller's buffer does not keep old contents.
      CopyWide(found != tips->tools.end() ? found->text : std::u16string(), info->lpszText,
               static_cast<int>(wParam));
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace qs::platform::controls
