#pragma once
// The host function tables, declared once. Every other form of a table is generated from
// these lists: the records (HostTables.h), the host's registration (host/src) and the
// plug-in's call wrappers (HostCalls.h).
//
// QS_HOST_TABLE_LIST(X) names each table with the version the host offers by default.
// QS_CALLS_<table>(X, T) lists the table's calls in record order, one entry per call:
//   X(T, raises, result, name, (parameters), (arguments))
// where `raises` is RAISES when the call can raise a host error and NORAISE when it cannot.
// Append new calls at the end of a table: the order is the record layout. Each table's
// list is in host/tables/<table>.h.

#include <host/CosTypes.h>
#include <host/FileSysTypes.h>
#include <host/HostTypes.h>
#include <host/NavTypes.h>
#include <host/PDETypes.h>
#include <host/PDTypes.h>
#include <host/Progress.h>

#define QS_HOST_TABLE_LIST(X) \
  X(Core, 0x60000)            \
  X(AcroSupport, 0x80000)     \
  X(ASExtra, 0x60000)         \
  X(Cos, 0x60000)             \
  X(PDModel, 0x60000)         \
  X(PDFEditWrite, 0x60000)    \
  X(PDFEditRead, 0x60000)     \
  X(PDSysFont, 0x60000)       \
  X(PagePDEContent, 0x60000)  \
  X(AcroView, 0x60000)        \
  X(PDSWrite, 0x60000)        \
  X(PDSRead, 0x60000)         \
  X(Win, 0x60000)             \
  X(PDMetadata, 0x60000)      \
  X(Forms, 0x10002)

struct HFTHeader;
using HFT = const HFTHeader*;

#include <host/tables/ASExtra.h>
#include <host/tables/AcroSupport.h>
#include <host/tables/AcroView.h>
#include <host/tables/Core.h>
#include <host/tables/Cos.h>
#include <host/tables/Forms.h>
#include <host/tables/PDFEditRead.h>
#include <host/tables/PDFEditWrite.h>
#include <host/tables/PDMetadata.h>
#include <host/tables/PDModel.h>
#include <host/tables/PDSRead.h>
#include <host/tables/PDSWrite.h>
#include <host/tables/PDSysFont.h>
#include <host/tables/PagePDEContent.h>
#include <host/tables/Win.h>
