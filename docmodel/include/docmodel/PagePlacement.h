#pragma once
// The records of placing one page onto another (one placement, a layout of several), the
// alignment anchors turned with the source page, and the test for a Bates-number form.
// The placement operations themselves are CAcrobatPage members (PagePlacement.cpp).

#include <vector>

#include <host/HostTypes.h>
#include <host/PDETypes.h>
#include <platform/Strings.h>

struct CElementLocation;

// Anchor kinds: the same anchor of the source box is placed on the target rectangle's.
enum : ASInt32 {
  kAlignCentre = 1,
  kAlignBottomLeft = 2,
  kAlignBottomRight = 3,
  kAlignTopLeft = 4,
  kAlignTopRight = 5,
  kAlignBottomCentre = 6,
  kAlignLeftMiddle = 7,
};

// One placement of a source page onto a target page.
struct CImpositionPage {
  ASInt32 Reserved = 0;                  // not read by the placement
  ASFixedRect Target{0, 0, 0, 0};        // relative to the target's crop-box corner
  ASInt16 Rotation = 0;                  // 0, 90, 180 or 270 degrees added
  bool Fit = false;                      // scale the source to fit the target rectangle
  ASFixed XOffset = 0, YOffset = 0;      // extra shift
  bool Frame = false;                    // a frame around the target rectangle
  bool UseTrimAndBleed = false;          // place by the trim box, clip by the bleed box
  ASInt32 Alignment = kAlignBottomLeft;  // anchor kind
};

// A layout of several placements.
struct CImpositionLayout {
  ASFixedRect Rect{0, 0, 0, 0};
  ASInt16 Value = 0;
  CString Name;
  CString Description;
  std::vector<CImpositionPage> Pages;

  // Copies the rectangle, the value and both strings, and replaces the placements.
  void CopyFrom(const CImpositionLayout& other);
};

// The anchor kind that lands where `kind` meant once the source is turned by `rotation`
// (unchanged for rotation 0 and for kinds outside 2 to 11); 8, 9, 10 and 11 act as 2, 3, 4
// and 2.
ASInt32 AlignmentForRotation(ASInt32 kind, ASInt32 rotation);

// True for a form element whose form dictionary says it is a Bates number
// (/PieceInfo /ADBE_CompoundType /Private /BatesN); false otherwise and when the host
// raises.
bool IsBatesForm(PDEElement element);
// Enumerate visitor: the text of each Bates form into the client's CString.
bool BatesFormTextProc(CElementLocation& location, PDEElement element, int type, void* clientData);
