#pragma once
// The calls of the "PagePDEContent" table, in record order (see host/HostTableList.h).

#include <host/CosTypes.h>
#include <host/FileSysTypes.h>
#include <host/HostTypes.h>
#include <host/NavTypes.h>
#include <host/PDETypes.h>
#include <host/PDTypes.h>
#include <host/Progress.h>

// ---- PagePDEContent: a page's content model, one cached content object per page ----
// Acquire gives a reference to the page's cached content (parsed on first use, and again
// after its /Contents or /Resources were replaced); edits stay in the cache after a
// release. Set writes the content as a new /Contents stream with new /Resources.
#define QS_CALLS_PagePDEContent(X, T)                                                     \
  X(T, RAISES, PDEContent, PDPageAcquirePDEContent, (PDPage page, ExtensionID extension), \
    (page, extension))                                                                    \
  X(T, RAISES, ASInt32, PDPageReleasePDEContent, (PDPage page, ExtensionID extension),    \
    (page, extension))                                                                    \
  X(T, RAISES, void, PDPageSetPDEContent, (PDPage page, ExtensionID extension), (page, extension))
