#pragma once
// The host's implementations of its table calls, declared from the one table list. They
// carry the host names inside qs::host::impl, so a binary can link them beside the
// plug-in's wrappers of the same names. Host code calls them directly.

#include <host/HostTables.h>

namespace qs::host::impl {

#define QS_IMPL_DECL(T, raises, ret, name, params, args) ret name params;
#define QS_IMPL_TABLE(table, version) QS_CALLS_##table(QS_IMPL_DECL, table)
QS_HOST_TABLE_LIST(QS_IMPL_TABLE)
#undef QS_IMPL_TABLE
#undef QS_IMPL_DECL

}  // namespace qs::host::impl

namespace qs::host {

// Raises a host error with a detail text (what a caller can show beside the code's text).
[[noreturn]] void Raise(ASErrorCode code, std::string detail = {});

// Turns the exception being handled into a host error and raises it, keeping the library's
// message as the detail: host errors pass through, std::bad_alloc becomes kASErrNoMemory,
// qpdf's errors take the class of their error code (damaged input, password, unsupported,
// the file), the operating system's errors (std::system_error, std::ios_base::failure)
// a file error, and anything else (std::logic_error: the library misused) kASErrInternal.
// Called at the host's boundary only, so the plug-in sees nothing but host errors.
[[noreturn]] void RaiseCurrentException();

// Inside a handler that turns a failure into a warning: rethrows the exception being
// handled when it must never become one, out of memory (std::bad_alloc, kASErrNoMemory)
// and cancel, and returns otherwise.
void RethrowIfFatal();

enum class HostFault;
// A point where the tests' fault injection (InjectHostFault) can make the host fail.
void FaultPoint(HostFault fault);

}  // namespace qs::host
