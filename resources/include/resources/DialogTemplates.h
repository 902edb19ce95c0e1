#pragma once
// The plug-in's dialog and property-page templates, generated from resources/dialogs.txt
// (src/DialogTemplates.cpp and DialogIds.h, written by gen_dialogs.py), and their ids.

#include <platform/DialogTemplate.h>
#include <resources/DialogIds.h>

#include <span>
#include <string_view>

// Every template, sorted by id.
std::span<const DialogTemplate> DialogTemplates();

// The template of that dialog resource number; null when there is none.
const DialogTemplate* FindDialogTemplate(int id);

// The template whose id symbol is `name` ("IDD_ABOUT"); null when there is none.
const DialogTemplate* FindDialogTemplate(std::string_view name);
