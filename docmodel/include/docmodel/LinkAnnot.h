#pragma once
// What the page model uses of the link services: the wrapper of one link or widget
// annotation with its border style, the form XObject that carries an appearance, and the
// test for an annotation over a rectangle.
//
// These live with the page model because the page model calls them (its tooltip buttons
// and its annotation tests), and a lower folder never calls a higher one; the link
// operations that only the toolkit uses belong with the bookmarks and links.

#include <host/CosTypes.h>
#include <host/HostCalls.h>
#include <host/PDTypes.h>
#include <platform/Strings.h>

class CLinkAnnot {
 public:
  // Holds nothing; the handle is not read while no annotation is attached.
  CLinkAnnot() : Annot{0, 0}, Attached(false) {}
  explicit CLinkAnnot(PDAnnot annot) : Annot(annot), Attached(true) {}

  // Stores the annotation; the answer of IsValid.
  bool Attach(PDAnnot annot);
  // Attached, and the host says the annotation is valid.
  bool IsValid() const;
  // The border width through the host's link border, a "BS" dictionary with the style name
  // ("B", "D", "I", "S", else "U") and "Type" /Border; the dashed style gets the dashes
  // [5 5]. False when not valid.
  bool SetBorderStyle(int style, ASInt32 width);

  PDAnnot Annot;
  bool Attached;
};

// A new indirect form XObject holding the content text, with the bounding box
// [0 0 width height] of the rectangle, the identity matrix and the PDF procedure set.
CosObj NewAppearanceFormXObject(CosDoc doc, const CString& content, const ASFixedRect& rect);

// True when a valid annotation of the page (a "Link" unless anyAnnotation is set) overlaps
// the user-space rectangle by at least the ratio (FixedRectOverlapRatio). Host errors raise.
bool PageHasLinkOverRect(PDPage page, const ASFixedRect& rect, bool anyAnnotation,
                         double minimumRatio);
