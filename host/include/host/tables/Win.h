#pragma once
// The calls of the "Win" table, in record order (see host/HostTableList.h).

#include <host/CosTypes.h>
#include <host/FileSysTypes.h>
#include <host/HostTypes.h>
#include <host/NavTypes.h>
#include <host/PDETypes.h>
#include <host/PDTypes.h>
#include <host/Progress.h>

#define QS_CALLS_Win(X, T)
