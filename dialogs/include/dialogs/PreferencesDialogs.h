#pragma once
// The preferences sheet offered by name to front ends that open a dialog on its own (qshost
// dialog): "IDD_PREFERENCES" shows every settings page, and each page's template name
// ("IDD_PREF_GENERAL", "IDD_PREF_MARKUP", "IDD_PREF_REDACTING", "IDD_PREF_REDACTING_AREAS",
// "IDD_PREF_ADVANCED") the sheet with that page alone, each over a settings record of its own.

void RegisterPreferencesDialogs();
void UnregisterPreferencesDialogs();
