#pragma once
// The calls of the "PDSysFont" table, in record order (see host/HostTableList.h).

#include <host/CosTypes.h>
#include <host/FileSysTypes.h>
#include <host/HostTypes.h>
#include <host/NavTypes.h>
#include <host/PDETypes.h>
#include <host/PDTypes.h>
#include <host/Progress.h>

// ---- PDSysFont: fonts installed on the system ----
// PDFindSysFont looks a font up by name (a Windows face name such as "Arial" or
// "Arial,Bold" maps to a metric-compatible face; see docs/fonts.md); null when none.
// PDSysFontCanShowText tells whether text drawn in a font made from the system font shows
// every character (each in the font's face or in a fallback face) rather than .notdef.
#define QS_CALLS_PDSysFont(X, T)                                                                   \
  X(T, RAISES, PDSysFont, PDFindSysFont,                                                           \
    (const PDEFontAttrs* attrs, ASUns32 attrsSize, ASUns32 flags), (attrs, attrsSize, flags))      \
  X(T, RAISES, void, PDSysFontGetAttrs, (PDSysFont font, PDEFontAttrs * attrs, ASUns32 attrsSize), \
    (font, attrs, attrsSize))                                                                      \
  X(T, RAISES, PDSysEncoding, PDSysEncodingCreateFromCMapName, (ASAtom cmapName), (cmapName))      \
  X(T, RAISES, ASBool, PDSysFontCanShowText,                                                       \
    (PDSysFont font, const ASUTF16Val* text, ASInt32 length), (font, text, length))
