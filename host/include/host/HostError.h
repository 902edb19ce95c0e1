#pragma once
// Host errors. A host call that fails raises a HostError (ASRaise); a guarded block is a
// try/catch that releases what it acquired and returns its failure value. The class has
// default visibility and only inline members, so an error raised in one module is caught
// in another.

#include <exception>
#include <string>
#include <utility>

#include <host/HostTypes.h>

// Error codes carry their class in the high byte. Codes at 0x10000000 and above are those
// registered at run time (ASRegisterErrorString).
enum : ASErrorCode {
  kASErrClassGeneral = 0x01000000,
  kASErrClassDamaged = 0x02000000,      // damaged or malformed input
  kASErrClassUnsupported = 0x03000000,  // input or request the host does not support
  kASErrClassSystem = 0x04000000,       // the operating system refused (files, memory)
  kASErrClassCancelled = 0x05000000,
  kASErrClassInternal = 0x06000000,
  kASErrClassRegistered = 0x10000000,
  kASErrClassMask = 0xFF000000,

  kASErrNone = 0,
  kASErrGeneral = kASErrClassGeneral | 1,
  kASErrBadParameter = kASErrClassGeneral | 2,
  kASErrNoSuchTable = kASErrClassGeneral | 3,
  kASErrAtomsExhausted = kASErrClassGeneral | 4,
  kASErrBadCabinet = kASErrClassDamaged | 1,
  kASErrUnsupported = kASErrClassUnsupported | 1,
  kASErrNoMemory = kASErrClassSystem | 1,
  kASErrFileNotFound = kASErrClassSystem | 2,
  kASErrFileOpen = kASErrClassSystem | 3,
  kASErrFileRead = kASErrClassSystem | 4,
  kASErrFileWrite = kASErrClassSystem | 5,
  kASErrPlugInLoad = kASErrClassSystem | 6,
  kASErrCancelled = kASErrClassCancelled | 1,
  kASErrInternal = kASErrClassInternal | 1,

  // Documents (PDModel, Cos).
  kPDErrNotPDF = kASErrClassDamaged | 0x0701,        // the file is not a PDF file
  kPDErrDamaged = kASErrClassDamaged | 0x0702,       // damaged beyond what repair can mend
  kPDErrNeedPassword = kASErrClassGeneral | 0x0701,  // encrypted: the password is missing or wrong
};

inline ASErrorCode ASErrorClassOf(ASErrorCode code) {
  return code >= kASErrClassRegistered ? kASErrClassRegistered : (code & kASErrClassMask);
}

// Running out of memory and the host's cancel class: no guarded block may swallow them.
inline bool IsOutOfMemoryOrCancel(ASErrorCode code) {
  return code == kASErrNoMemory || ASErrorClassOf(code) == kASErrClassCancelled;
}

class __attribute__((visibility("default"))) HostError : public std::exception {
 public:
  explicit HostError(ASErrorCode code, std::string detail = {})
      : code_(code), detail_(std::move(detail)) {}
  ASErrorCode Code() const noexcept { return code_; }
  // What went wrong in this instance (a file name, a line number); may be empty.
  const std::string& Detail() const noexcept { return detail_; }
  const char* what() const noexcept override { return detail_.c_str(); }

 private:
  ASErrorCode code_;
  std::string detail_;
};
