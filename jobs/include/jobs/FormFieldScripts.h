#pragma once
// Document scripts that fill many form fields at once: button icons imported from files,
// the values of the nodes of an XFA form, and the host's "JavaScript" command that runs
// them. Field names, node names, values and paths reach a script only as escaped string
// literals, so no text from a document or a caller can run code of its own.

#include <common/Escaping.h>  // EscapeScriptString(W), which the scripts use
#include <host/HostCalls.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

#include <docmodel/AcrobatDoc.h>

// Runs the script with the host's "JavaScript" command on the document (no user interface,
// the document's file as input): the command's status, 4 when the host raised.
CAcrobatDoc::CommandStatus RunJavaScriptOnPDDoc(PDDoc doc, const CStringW& script);

// One script that imports each icon file into the push button of that name, paths relative
// to the folder of `baseFile` (null: none) resolved first, entries whose path cannot be
// resolved left out. True when at least one entry was kept and the command ran (status 2).
bool ImportButtonIcons(PDDoc doc, const CMapStringToStringW& icons, const char16_t* baseFile);

// One script that, when the document has an XFA form, sets the raw value of each node of
// that name; errors of single nodes are caught inside the script. True when the script
// ran; false when the host raised (nothing is known to be set).
bool SetXfaFieldValues(PDDoc doc, const CMapStringToStringW& values);
