// Host errors: raising, the code of the error being handled, and the texts of codes.
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFSystemError.hh>

#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

struct ErrorStrings {
  std::map<ASErrorCode, std::string> texts{
      {kASErrGeneral, "An error occurred."},
      {kASErrBadParameter, "A bad parameter was passed to the host."},
      {kASErrNoSuchTable, "The host does not offer that function table."},
      {kASErrAtomsExhausted, "Too many names: the host's atom table is full."},
      {kASErrBadCabinet, "The cabinet data is damaged or not in the cabinet format."},
      {kASErrUnsupported, "The host does not support this operation."},
      {kASErrNoMemory, "Out of memory."},
      {kASErrFileNotFound, "The file does not exist."},
      {kASErrFileOpen, "The file could not be opened."},
      {kASErrFileRead, "The file could not be read."},
      {kASErrFileWrite, "The file could not be written."},
      {kASErrPlugInLoad, "The plug-in could not be loaded."},
      {kASErrCancelled, "The operation was cancelled."},
      {kASErrInternal, "An internal error occurred in the host."},
      {kPDErrNotPDF, "The file is not a PDF file."},
      {kPDErrDamaged, "The file is damaged and could not be repaired."},
      {kPDErrNeedPassword, "The document is encrypted and cannot be opened without its password."},
  };
  ASErrorCode nextRegistered = kASErrClassRegistered;
};

ErrorStrings& Strings() {
  static ErrorStrings strings;
  return strings;
}

// The host's code for one of qpdf's error classes.
ASErrorCode CodeOfQpdfError(qpdf_error_code_e code) {
  switch (code) {
    case qpdf_e_damaged_pdf:
    case qpdf_e_pages:
    case qpdf_e_object:
    case qpdf_e_json:
    case qpdf_e_linearization:
      return kPDErrDamaged;
    case qpdf_e_password:
      return kPDErrNeedPassword;
    case qpdf_e_system:
      return kASErrFileRead;
    case qpdf_e_unsupported:
      return kASErrUnsupported;
    default:
      return kASErrInternal;
  }
}

// The host's code for an error the operating system reported: the document's file (or one
// the host reads beside it) failed.
ASErrorCode CodeOfSystemError(int error) {
  if (error == ENOMEM) return kASErrNoMemory;
  if (error == ENOENT) return kASErrFileNotFound;
  return kASErrFileRead;
}

// The exception being handled as a host error, keeping the library's message as the detail.
HostError CurrentAsHostError() {
  try {
    throw;
  } catch (const HostError& e) {
    return e;
  } catch (const std::bad_alloc&) {
    return HostError(kASErrNoMemory);
  } catch (const QPDFExc& e) {
    return HostError(CodeOfQpdfError(e.getErrorCode()), e.what());
  } catch (const QPDFSystemError& e) {
    return HostError(CodeOfSystemError(e.getErrno()), e.what());
  } catch (const std::system_error& e) {
    // Also std::ios_base::failure and std::filesystem::filesystem_error.
    return HostError(e.code().category() == std::generic_category() ||
                             e.code().category() == std::system_category()
                         ? CodeOfSystemError(e.code().value())
                         : kASErrFileRead,
                     e.what());
  } catch (const std::range_error& e) {
    // The library's limits reached by what a document holds (an object number past the
    // largest it can make, an integer out of range): the input's, never the host's fault.
    // qpdf numbers a new object one past the highest it knows (those of the file, those it
    // refers to, those added) and refuses when that one is the highest an int holds.
    if (std::strcmp(e.what(), "max object id is too high to create new objects") == 0)
      return HostError(kASErrUnsupported,
                       "no object can be added to the document: object " +
                           std::to_string(std::numeric_limits<int>::max()) +
                           " is one of its objects (or one it refers to), and no object may be "
                           "numbered higher");
    return HostError(kASErrUnsupported, e.what());
  } catch (const std::exception& e) {
    // std::logic_error (the library misused) and anything else the host did not foresee.
    return HostError(kASErrInternal, e.what());
  } catch (...) {
    return HostError(kASErrInternal);
  }
}

}  // namespace

void Raise(ASErrorCode code, std::string detail) { throw HostError(code, std::move(detail)); }

void RaiseCurrentException() {
  try {
    throw;
  } catch (const HostError&) {
    throw;
  } catch (...) {
    throw CurrentAsHostError();
  }
}

void RethrowIfFatal() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const HostError& e) {
    if (IsOutOfMemoryOrCancel(e.Code())) throw;
  } catch (...) {
  }
}

namespace impl {

void ASRaise(ASErrorCode error) { Raise(error); }

ASErrorCode ASGetExceptionErrorCode() {
  // Inside a handler the error being handled is the current exception.
  const std::exception_ptr current = std::current_exception();
  if (!current) return kASErrNone;
  try {
    std::rethrow_exception(current);
  } catch (...) {
    return CurrentAsHostError().Code();
  }
}

ASErrorCode ASRegisterErrorString(ASInt32 /*severity*/, const char* text) {
  if (text == nullptr) Raise(kASErrBadParameter, "ASRegisterErrorString: no text");
  ErrorStrings& strings = Strings();
  // The same text registered again gets its earlier code back, so a text registered on
  // every cancel does not use up codes.
  for (const auto& [code, known] : strings.texts)
    if (code >= kASErrClassRegistered && known == text) return code;
  const ASErrorCode code = strings.nextRegistered++;
  strings.texts[code] = text;
  return code;
}

const char* ASGetErrorString(ASErrorCode error, char* buffer, ASSize_t bufferSize) {
  if (buffer == nullptr || bufferSize == 0) return buffer;
  const auto& texts = Strings().texts;
  const auto found = texts.find(error);
  std::string text =
      found != texts.end() ? found->second : "Unknown error " + std::to_string(error) + ".";
  const size_t n = std::min(text.size(), bufferSize - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return buffer;
}

void* ASmalloc(ASSize_t size) { return std::malloc(size == 0 ? 1 : size); }
void* ASrealloc(void* block, ASSize_t size) { return std::realloc(block, size == 0 ? 1 : size); }
void ASfree(void* block) { std::free(block); }

}  // namespace impl
}  // namespace qs::host
