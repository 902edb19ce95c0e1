// The names of page operations.
#include <doctoolkit/PageOperation.h>

// Maps the kind to a fixed English name; any other kind leaves the caller's string as it was.
void CPageOperation::GetName(CString& name) const {
  switch (Kind) {
    case Delete:
      name = "Delete Pages";
      break;
    case Insert:
      name = "Insert Pages";
      break;
    case Replace:
      name = "Replace Pages";
      break;
    default:
      break;
  }
}
