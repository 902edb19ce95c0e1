#pragma once
// The dictionary dialogs offered by template name to front ends that open one on its own
// (qshost dialog): the dictionary page in a sheet of its own, the dictionary editor on a new
// dictionary, and the exemption-code prompt.

void RegisterDictionaryDialogs();
void UnregisterDictionaryDialogs();
