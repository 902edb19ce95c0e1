#pragma once
// The host's page content model ("PDFEdit"): the content of a page or form as a list of
// elements (text, paths, images, forms, marked-content containers, groups, ...), with the
// records the calls exchange. All geometry is in the user space of the content that holds
// the element, in points, as 16.16 fixed numbers.
//
// Every object is a host object with a reference count. A call whose name has "Acquire",
// "Create" or "Copy", or that says it returns a new reference, gives the caller one
// reference, given back with PDERelease; other results are borrowed from the object they
// were read from and live as long as it does.

#include <host/CosTypes.h>
#include <host/HostTypes.h>
#include <host/PDTypes.h>

using PDEObject = struct PDEObjectRec*;
using PDEContent = PDEObject;
using PDEElement = PDEObject;
using PDEText = PDEObject;
using PDEPath = PDEObject;
using PDEImage = PDEObject;
using PDEForm = PDEObject;
using PDEContainer = PDEObject;
using PDEGroup = PDEObject;
using PDEClip = PDEObject;
using PDEFont = PDEObject;
using PDEColorSpace = PDEObject;

// Object types (PDEObjectGetType).
using PDEType = ASInt32;
enum : PDEType {
  kPDEContent = 0,
  kPDEText = 1,
  kPDEPath = 2,
  kPDEImage = 3,
  kPDEForm = 4,
  kPDEXObject = 6,     // an XObject that is neither image nor form, drawn with Do
  kPDEClip = 7,
  kPDEFont = 8,
  kPDEColorSpace = 9,
  kPDEPlace = 11,      // a marked-content point (MP, DP)
  kPDEContainer = 12,  // a marked-content sequence (BMC or BDC ... EMC)
  kPDEShading = 13,    // a shading painted with sh
  kPDEUnknown = 15,    // an operator kept as it was written (unknown operators, BX, EX)
  kPDEGroup = 17,
};

// The index PDEContentAddElem takes to append, and to insert before the first element.
constexpr ASInt32 kPDEAfterLast = 0x7FFFFFFE;
constexpr ASInt32 kPDEBeforeFirst = -1;

// What PDETextGetBBox and the other text calls index: a run or a character. Character
// indices count over the whole text element, runs in order.
using PDETextFlags = ASUns32;
enum : PDETextFlags { kPDETextRun = 1, kPDETextChar = 2 };

// A colour: a colour space and up to eight components (fixed numbers as the colour
// operators take them).
struct PDEColorValueRec {
  ASFixed color[8];
  ASInt32 count;  // the number of components given
};
struct PDEColorSpec {
  PDEColorSpace space;  // borrowed; null means DeviceGray
  PDEColorValueRec value;
};

// The graphics state of an element (PDEElementGetGState, PDETextGetGState). Line widths
// and dash lengths are in the element's user space.
struct PDEGraphicState {
  PDEColorSpec fillColorSpec;
  PDEColorSpec strokeColorSpec;
  ASFixed lineWidth;
  ASInt32 lineCap;
  ASInt32 lineJoin;
  ASFixed miterLimit;
  ASFixed flatness;   // negative: never set
  ASAtom renderIntent;  // ASAtomNull: never set
  ASInt32 dashCount;    // the number of dash lengths (0: solid)
  ASFixed dash[10];
  ASFixed dashPhase;
};

// The text state of a run (PDETextGetTextState); spacing and rise in unscaled text space.
struct PDETextState {
  ASFixed charSpacing;
  ASFixed wordSpacing;
  ASFixed textRise;
  ASFixed hScale;    // 1.0 is 100 per cent
  ASInt32 renderMode;
  ASFixed fontSize;  // Tf's size (the run matrix includes it)
  ASFixed leading;
};

// A font of the content model (PDEFontGetAttrs); pass sizeof(PDEFontAttrs).
struct PDEFontAttrs {
  ASAtom name;      // the base font name without a subset tag
  ASAtom type;      // "Type1", "TrueType", "Type3", "Type0", ...
  ASAtom encoding;  // "WinAnsiEncoding", "Identity-H", ..., or ASAtomNull
  ASUns32 flags;    // the descriptor's /Flags
  ASInt32 estimated;  // 1 when the font's metrics or encoding could not be read
  ASFixedRect fontBBox;  // the vertical extent used for character boxes: ascent, descent
  ASFixed ascent;   // thousandths of text space
  ASFixed descent;
  char reserved[40];
};

// An image's attributes (PDEImageGetAttrs); pass sizeof(PDEImageAttrs).
using PDEImageAttrFlags = ASUns32;
enum : PDEImageAttrFlags {
  kPDEImageIsMask = 0x01,          // an image mask (1 bit, painted in the fill colour)
  kPDEImageInterpolate = 0x02,
  kPDEImageHaveDecode = 0x04,
  kPDEImageIsIndexed = 0x08,
  kPDEImageExternal = 0x10,        // an XObject (not inline)
  kPDEImageHasSMask = 0x20,
};
struct PDEImageAttrs {
  PDEImageAttrFlags flags;
  ASInt32 width;   // samples
  ASInt32 height;
  ASInt32 bitsPerComponent;
  ASInt32 components;  // of its colour space (1 for a mask)
  ASFixed decode[8];
  ASAtom intent;
};

// Flags of PDEContentToCosObj.
using PDEContentToCosObjFlags = ASUns32;
enum : PDEContentToCosObjFlags {
  kPDEContentToPage = 0x01,  // page content (the default)
  kPDEContentToForm = 0x02,  // a form XObject's content
};
