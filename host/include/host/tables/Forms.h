#pragma once
// The calls of the "Forms" table, in record order (see host/HostTableList.h).

#include <host/CosTypes.h>
#include <host/FileSysTypes.h>
#include <host/HostTypes.h>
#include <host/NavTypes.h>
#include <host/PDETypes.h>
#include <host/PDTypes.h>
#include <host/Progress.h>

// ---- Forms: the interactive form of a document ----
// A field is named by its dictionary. AFPDFieldGetName gives the fully qualified name in
// the host encoding (without a buffer: its length); AFPDFieldGetFlags gives the field flags
// (/Ff, inherited) for flag type 0 and the annotation flags (/F) for 1; AFPDFieldGetValue
// the value (/V, inherited). AFExecuteThisScript runs a document script (UTF-8; see
// docs/document-scripts.md) with `this` the document; what it prints goes to `result` (may
// be null); a script that fails raises with its message. AFPDFieldSetFlags writes the field
// flags (/Ff) for flag type 0 and the annotation flags (/F) of the field's widgets for 1.
// AFPDFieldSetValue sets the value (/V; the null object removes it) and gives the widgets
// appearances that show it: a check box or radio button takes a name (a string's text is
// made one) and turns the widgets whose state it names on, the others off.
#define QS_CALLS_Forms(X, T)                                                                       \
  X(T, RAISES, ASBool, IsPDDocAcroForm, (PDDoc doc), (doc))                                        \
  X(T, RAISES, AFPDField, AFPDDocGetPDFieldFromName, (PDDoc doc, const char* name), (doc, name))   \
  X(T, RAISES, AFPDField, AFPDFieldFromCosObj, (CosObj obj), (obj))                                \
  X(T, RAISES, ASBool, AFPDFieldIsValid, (AFPDField field), (field))                               \
  X(T, RAISES, CosObj, AFPDFieldGetCosObj, (AFPDField field), (field))                             \
  X(T, RAISES, ASInt32, AFPDFieldGetName, (AFPDField field, char* buffer, ASInt32 bufferSize),     \
    (field, buffer, bufferSize))                                                                   \
  X(T, RAISES, ASBool, AFPDFieldIsTerminal, (AFPDField field), (field))                            \
  X(T, RAISES, ASBool, AFPDFieldIsAnnot, (AFPDField field), (field))                               \
  X(T, RAISES, ASUns32, AFPDFieldGetFlags, (AFPDField field, ASInt16 flagType), (field, flagType)) \
  X(T, RAISES, CosObj, AFPDFieldGetValue, (AFPDField field), (field))                              \
  X(T, RAISES, void, AFExecuteThisScript, (PDDoc doc, const char* script, ASText result),          \
    (doc, script, result))                                                                         \
  X(T, RAISES, void, AFPDFieldSetFlags, (AFPDField field, ASInt16 flagType, ASUns32 flags),        \
    (field, flagType, flags))                                                                      \
  X(T, RAISES, void, AFPDFieldSetValue, (AFPDField field, CosObj value), (field, value))
