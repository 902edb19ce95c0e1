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
using PDEExtGState = PDEObject;
using PDSysEncoding = PDEObject;
// A font installed on the system (PDFindSysFont); owned by the host, never released.
using PDSysFont = struct PDSysFontRec*;

// A visitor of PDEClipFlattenedEnumElems: one element per step of the clip, outermost
// first; false stops the enumeration.
using PDEClipEnumProc = ASBool (*)(PDEElement element, void* clientData);
// Asked by PDEElementRedactPatternCells for the page box of each glyph a tiling pattern's
// cell shows at each place it is painted: true when that box is to be redacted.
using PDERectCoveredProc = ASBool (*)(const ASFixedRect* box, void* clientData);

// Object types (PDEObjectGetType).
using PDEType = ASInt32;
enum : PDEType {
  kPDEContent = 0,
  kPDEText = 1,
  kPDEPath = 2,
  kPDEImage = 3,
  kPDEForm = 4,
  kPDEXObject = 6,  // an XObject that is neither image nor form, drawn with Do
  kPDEClip = 7,
  kPDEFont = 8,
  kPDEColorSpace = 9,
  kPDEExtGState = 10,  // a graphics-state parameter dictionary (PDEExtGStateNew)
  kPDEPlace = 11,      // a marked-content point (MP, DP)
  kPDEContainer = 12,  // a marked-content sequence (BMC or BDC ... EMC)
  kPDEUnknown = 15,    // an operator kept as it was written (unknown operators, BX, EX)
  kPDEShading = 16,    // a shading painted with sh
  kPDEGroup = 17,
  kPDESysEncoding = 21,  // the encoding of a font made from a system font
};

// The index PDEContentAddElem takes to append, and to insert before the first element.
constexpr ASInt32 kPDEAfterLast = 0x7FFFFFFE;
constexpr ASInt32 kPDEBeforeFirst = -1;

// Forms nest at most this deep: the content interpreter enters no deeper form, the content
// of a form element that deep (or one that closes a cycle, drawing a form it is drawn
// from) is empty, and every walk into forms stops there.
constexpr int kPDEMaxFormDepth = 256;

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
  // Read back: a colour-space object borrowed from the host (named after the family:
  // "DeviceGray", "DeviceRGB", "DeviceCMYK", "ICCBased", "Separation", "Pattern", ...).
  // Given: null, or one of PDEColorSpaceCreateFromName's device spaces; null means a
  // device colour of as many components as `value.count` says (1 gray, 3 RGB, 4 CMYK).
  PDEColorSpace space;
  PDEColorValueRec value;
};

// Bits of PDEGraphicState::wasSetFlags. The host fills every field when it reads a state
// and takes every field of a state it is given; the flags are kept for the caller.
enum : ASUns32 {
  kPDEFillCSpaceWasSet = 0x0001,
  kPDEFillCValueWasSet = 0x0002,
  kPDEStrokeCSpaceWasSet = 0x0004,
  kPDEStrokeCValueWasSet = 0x0008,
  kPDEDashWasSet = 0x0010,
  kPDELineWidthWasSet = 0x0020,
  kPDELineCapWasSet = 0x0040,
  kPDELineJoinWasSet = 0x0080,
  kPDEMiterLimitWasSet = 0x0100,
  kPDEFlatnessWasSet = 0x0200,
  kPDERenderIntentWasSet = 0x0400,
  kPDEExtGStateWasSet = 0x0800,
};

constexpr ASInt32 kPDEMaxDashes = 11;

// The graphics state of an element (PDEElementGetGState, PDETextGetGState, and what the
// set and create calls take). Line widths and dash lengths are in the element's user space.
struct PDEGraphicState {
  ASUns32 wasSetFlags;
  PDEColorSpec fillColorSpec;
  PDEColorSpec strokeColorSpec;
  ASFixed lineWidth;
  ASFixed miterLimit;
  ASFixed flatness;  // read back: negative when never set; given: 0 or less leaves it unset
  ASInt32 lineCap;
  ASInt32 lineJoin;
  ASAtom renderIntent;  // ASAtomNull: never set
  ASFixed dashPhase;
  ASInt32 dashCount;  // the number of dash lengths (0: solid)
  ASFixed dash[kPDEMaxDashes];
  // Given: an ExtGState object whose parameters replace the element's own; null keeps the
  // ExtGState parameters the element already has. Read back: always null.
  PDEExtGState extGState;
};

// Bits of PDETextState::wasSetFlags (kept for the caller, as with PDEGraphicState).
enum : ASUns32 {
  kPDECharSpacingWasSet = 0x01,
  kPDEWordSpacingWasSet = 0x02,
  kPDERenderModeWasSet = 0x04,
  kPDEFontSizeWasSet = 0x08,
  kPDEHScaleWasSet = 0x10,
  kPDETextRiseWasSet = 0x20,
};

// The text state of a run (PDETextGetTextState, PDETextAdd); spacing and rise in unscaled
// text space.
struct PDETextState {
  ASUns32 wasSetFlags;
  ASFixed charSpacing;
  ASFixed wordSpacing;
  ASInt32 renderMode;
  ASFixed fontSize;  // Tf's size (a run's matrix includes it)
  ASFixed hScale;    // per cent: 100.0 is normal width; 0 given means 100
  ASFixed textRise;
};

// A font of the content model (PDEFontGetAttrs); pass sizeof(PDEFontAttrs).
struct PDEFontAttrs {
  ASAtom name;        // the base font name without a subset tag
  ASAtom type;        // "Type1", "TrueType", "Type3", "Type0", ...
  ASAtom encoding;    // "WinAnsiEncoding", "Identity-H", ..., or ASAtomNull (given as zero: none)
  ASUns32 flags;      // the descriptor's /Flags
  ASInt32 estimated;  // 1 when the font's metrics or encoding could not be read
  ASFixedRect fontBBox;  // the vertical extent used for character boxes: ascent, descent
  ASFixed ascent;        // thousandths of text space
  ASFixed descent;
  char reserved[40];
};

// An image's attributes (PDEImageGetAttrs); pass sizeof(PDEImageAttrs).
using PDEImageAttrFlags = ASUns32;
enum : PDEImageAttrFlags {
  kPDEImageIsMask = 0x01,  // an image mask (1 bit, painted in the fill colour)
  kPDEImageInterpolate = 0x02,
  kPDEImageHaveDecode = 0x04,
  kPDEImageIsIndexed = 0x08,
  kPDEImageExternal = 0x10,  // an XObject (not inline)
  kPDEImageHasSMask = 0x20,
};
struct PDEImageAttrs {
  PDEImageAttrFlags flags;
  ASInt32 width;  // samples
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

// Paint operators of a path (PDEPathSetPaintOp, PDEPathGetPaintOp): stroke and/or fill, or
// neither (the path is only drawn into the clip or not at all).
enum : ASInt32 {
  kPDEInvisible = 0,
  kPDEStroke = 1,
  kPDEFill = 2,
  kPDEEoFill = 4,
};

// Segment types of path data (PDEPathSetData, PDEPathAddSegment, PDEPathGetData): each
// segment is its type (32 bits) followed by its points, two fixed numbers each.
enum : ASInt32 {
  kPDEMoveTo = 0,
  kPDELineTo = 1,
  kPDECurveTo = 2,   // two control points and the end point
  kPDECurveToV = 3,  // the first control point is the current point
  kPDECurveToY = 4,  // the second control point is the end point
  kPDERect = 5,      // x, y, then width, height
  kPDEClosePath = 6,
};

// Flags of PDFindSysFont.
enum : ASUns32 {
  kPDSysFontMatchFontType = 1,  // the type must match too
  kPDSysFontMatchNameAndCharSet = 2,
};

// Flags of PDEFontCreateFromSysFontAndEncoding.
enum : ASUns32 {
  kPDEFontCreateEmbedded = 0x0001,
  kPDEFontWillSubset = 0x0002,
  kPDEFontDoNotEmbed = 0x0004,
  kPDEFontEncodeByGID = 0x0008,
  kPDEFontDeferWidths = 0x0010,
  kPDEFontCreateToUnicode = 0x0040,
};

// The filters PDEImageCreate encodes new samples with: only FlateDecode (without
// parameters) is taken; none leaves the samples as they are. Decode and encode parameters
// must be null objects.
struct PDEFilterSpec {
  CosObj decodeParms;
  CosObj encodeParms;
  ASAtom name;
};
struct PDEFilterArray {
  ASInt32 numFilters;
  PDEFilterSpec spec[4];
};
