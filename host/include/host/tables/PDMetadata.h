#pragma once
// The calls of the "PDMetadata" table, in record order (see host/HostTableList.h).

#include <host/CosTypes.h>
#include <host/FileSysTypes.h>
#include <host/HostTypes.h>
#include <host/NavTypes.h>
#include <host/PDETypes.h>
#include <host/PDTypes.h>
#include <host/Progress.h>

// ---- PDMetadata: the document's XMP metadata, as text ----
#define QS_CALLS_PDMetadata(X, T)                               \
  X(T, RAISES, ASText, PDDocGetXAPMetadata, (PDDoc doc), (doc)) \
  X(T, RAISES, void, PDDocSetXAPMetadata, (PDDoc doc, ASConstText metadata), (doc, metadata))
