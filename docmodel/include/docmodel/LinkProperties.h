#pragma once
// The look of a link annotation: highlight mode, border style and width, colour, flags, and
// the text colour applied under the link. The page model reads it when it draws the borders
// of its tooltip buttons; the link annotations (bookmarks/) read and write it.

#include <docmodel/ColorValue.h>
#include <host/HostTypes.h>

class CLinkProperties {
 public:
  // Highlight 'I', border style 'U', width 1, flags 0, text colour unchanged; the two
  // colours keep their values.
  void SetDefaults() {
    HighlightMode = 'I';
    BorderStyle = 'U';
    BorderWidth = 1;
    Flags = 0;
    ChangeTextColor = false;
  }
  // False when the annotation is invisible (flag 1); else whether the border has a width.
  bool HasVisibleBorder() const { return (Flags & 1) == 0 && BorderWidth > 0; }

  ASInt32 HighlightMode = 'I';  // 'N' none, 'I' invert, 'O' outline, 'P' push
  ASInt32 BorderStyle = 'U';    // 'S' solid, 'D' dashed, 'B' beveled, 'I' inset, 'U' underline
  ASInt32 BorderWidth = 1;      // whole points
  CColorValue Color;
  ASInt32 Flags = 0;  // annotation flags
  CColorValue TextColor;
  bool ChangeTextColor = false;
};
