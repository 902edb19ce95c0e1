#pragma once
// The mark (an annotation of a page) the user picked with the hand: found under a click on the
// page view, outlined with handles, described in the status line, deleted with the Delete key,
// moved by a drag and resized by dragging its handles. What it changes are the document's
// annotations themselves, so a save writes them as shown.
#include <cstdint>
#include <string>
#include <vector>

#include <host/HostTables.h>

namespace qs::view {

class MarkSelection {
 public:
  // Picks the topmost mark under the device point of the page view's page shown (pop-ups and
  // hidden ones left out); true when there is one. A click beside every mark picks none.
  bool SelectAt(AVPageView view, int x, int y);
  void Clear() { page_ = -1; }
  void Select(ASInt32 page, PDAnnot annot) {
    page_ = page;
    annot_ = annot;
  }
  // Every mark of the document (the annotations of the kinds a redaction takes: highlights,
  // cross-outs, underlines and rectangles), page by page, each with a line that names its
  // page, kind, code and text.
  struct Listed {
    ASInt32 page;
    PDAnnot annot;
    std::string line;
  };
  static std::vector<Listed> ListAll(PDDoc doc);
  bool Has() const { return page_ >= 0; }
  // True when the mark picked is that one.
  bool Is(const Listed& listed) const;
  // The mark's device rectangle in the page view; false when there is no mark, or it is not
  // on the page shown.
  bool DeviceRect(AVPageView view, AVDevRect& rect) const;
  bool Contains(AVPageView view, int x, int y) const;
  // Removes the mark from its page; the selection is empty afterwards.
  void Delete(AVPageView view);
  // Moves the mark by (dx, dy) device pixels.
  void MoveBy(AVPageView view, int dx, int dy);
  // The sides of the mark's device rectangle that the handle under the device point moves
  // (kLeft | kTop for the top-left corner...); 0 when there is no handle there.
  static constexpr int kLeft = 1, kTop = 2, kRight = 4, kBottom = 8;
  int HandleAt(AVPageView view, int x, int y) const;
  // The pointer's shape over a handle that moves those sides (a CSS cursor name).
  static const char* HandleCursor(int sides);
  // Moves the given sides of the mark by (dx, dy) device pixels; a side stops short of the
  // one facing it so that the mark keeps kMinimumSize pixels a side (never turns inside out).
  static constexpr int kMinimumSize = 8;
  void ResizeBy(AVPageView view, int sides, int dx, int dy);
  // Where a drag from (x, y) to (endX, endY) takes the mark on the page view: resized when it
  // started on a handle, moved when it started on the mark; false when it does neither.
  bool DragPreview(AVPageView view, int x, int y, int endX, int endY, AVDevRect& rect) const;
  // Draws the outline of a device rectangle over the page's pixels, as DrawHandles does.
  static void DrawOutline(const AVDevRect& rect, unsigned char* pixels, int width, int height,
                          int stride);
  // What a tooltip says of the topmost mark under the device point: its code (its contents)
  // and the page's text under it, one a line; empty when there is no mark there.
  std::string TipAt(AVPageView view, int x, int y) const;
  // "Page 2, Square, (b)(6)": its page, kind and code (its contents).
  std::string Describe(AVPageView view) const;
  // Draws the outline and the eight handles over the page's pixels (ARGB, `stride` bytes a row).
  void DrawHandles(AVPageView view, unsigned char* pixels, int width, int height, int stride) const;

 private:
  // The index of the mark on its page, or -1 when it is gone.
  ASInt32 IndexOn(PDPage page) const;
  // Gives the mark the page rectangle `after` in place of `before`: its points (QuadPoints,
  // a line's ends, vertices, ink) go where the change of rectangle takes them.
  void Reshape(const ASFixedRect& before, const ASFixedRect& after) const;
  ASInt32 page_ = -1;
  PDAnnot annot_{};
  // The words last found under a mark for its tooltip, and where they were looked for.
  struct FoundWords {
    PDDoc doc{};
    ASInt32 page = -1;
    std::vector<ASFixedRect> areas;
    std::string text;
  };
  mutable FoundWords found_;
};

}  // namespace qs::view
