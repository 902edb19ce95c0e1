// Field scripts: button icons, XFA values, and the "JavaScript" command that runs a script.
#include <jobs/FormFieldScripts.h>

#include <cstdio>

#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostPaths.h>
#include <common/HostText.h>
#include <docmodel/DocCommands.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

CAcrobatDoc::CommandStatus RunJavaScriptOnPDDoc(PDDoc doc, const CStringW& script) {
  if (doc == nullptr) return kAVCommandInError;
  try {
    CString path;
    GetHostDocFilePath(path, doc);
    CString error;
    return RunHostCommand(
        "JavaScript", doc, path, {},
        [&](AVCommand, ASCab params) {
          // The cabinet owns a text once it has been put in, so the owner lets go only afterwards;
          // if the put raises, the owner still frees the text.
          HostTextOwner code(MakeHostTextW(script));
          ASCabPutText(params, "ScriptCode", code.get());
          code.release();
          HostTextOwner name(ASTextNew());
          ASCabPutText(params, "ScriptName", name.get());
          name.release();
        },
        error);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return kAVCommandInError;
  }
}

// Builds one script for all icons and runs it once. A true result means that the command was done,
// not that each icon was set, since the script skips names without a field.
bool ImportButtonIcons(PDDoc doc, const CMapStringToStringW& icons, const char16_t* baseFile) {
  CStringW script = u"var f; ";
  int kept = 0;
  for (const auto& [name, path] : icons) {
    CStringW resolved;
    // A path that does not resolve drops only its own entry; if none is left, no script is run.
    if (!ResolveHostPathText(path, baseFile, resolved) || resolved.empty()) continue;
    script += u"f = this.getField(\"" + EscapeScriptStringW(name) +
              u"\"); if (f != null) f.buttonImportIcon(\"" + EscapeScriptStringW(resolved) +
              u"\"); ";
    ++kept;
  }
  if (kept == 0) return false;
  return RunJavaScriptOnPDDoc(doc, script) == kAVCommandDone;
}

// Each assignment has its own try block in the script, so one failing node does not stop those
// after it. In a document without an xfa object the script does nothing and the result is still
// true.
bool SetXfaFieldValues(PDDoc doc, const CMapStringToStringW& values) {
  CStringW script = u"if (typeof xfa == \"object\"){\n";
  for (const auto& [node, value] : values)
    script += u"try { f = xfa.form.resolveNode(\"" + EscapeScriptStringW(node) +
              u"\"); if (f != null) f.rawValue = \"" + EscapeScriptStringW(value) +
              u"\"; } catch(e){ }\n ";
  script += u"}";
  try {
    AFExecuteThisScript(doc, Utf16ToUtf8(script).c_str(), nullptr);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;  // the values were not set
  }
  return true;
}
