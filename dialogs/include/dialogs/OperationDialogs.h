#pragma once
// The operation dialogs offered by template name to front ends that open one on its own
// (qshost dialog), each over a settings record or a value of its own with the defaults.

// Registers (and takes away) the makers of "Select Redacting Dictionary", "Remove
// Annotations", "Redacting Template Info", "Font Style Filter", "Adjust Size and Position",
// "Mark Up Text Patterns" and "Exclude Words".
void RegisterOperationDialogs();
void UnregisterOperationDialogs();
