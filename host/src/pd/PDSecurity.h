#pragma once
// The security a document is saved with once a caller has set it (PDDocSetNewCryptHandler,
// PDDocSetNewSecurityData): none (the saved file is not encrypted) or the standard handler's.

#include <host/SecurityTypes.h>

class QPDFWriter;

struct PDNewSecurity {
  bool encrypt = false;  // false: saves write the document without encryption
  bool dataSet = false;  // the standard handler's record below was handed over
  StdSecurityDataRec data{};
};

namespace qs::host::pd {

// Sets the writer up for the document's new security; raises for a record the writer
// cannot follow.
void ConfigureWriterSecurity(QPDFWriter& writer, const PDNewSecurity& security);

}  // namespace qs::host::pd
