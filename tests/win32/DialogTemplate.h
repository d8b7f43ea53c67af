#pragma once
// Reads a dialog template (the standard DLGTEMPLATE form that DIALOG statements produce) from
// a module's resources, so tests can compare every control with what the pages must show.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

struct TDialogControl {
    DWORD Style = 0;
    DWORD ExStyle = 0;
    short X = 0, Y = 0, Width = 0, Height = 0;
    WORD Id = 0;
    std::string ClassName;  // predefined classes by name: "Button", "Edit", "Static"...
    std::string Text;       // an ordinal text as "#number"
};

struct TDialogTemplate {
    DWORD Style = 0;
    DWORD ExStyle = 0;
    short X = 0, Y = 0, Width = 0, Height = 0;
    std::string Caption;
    WORD PointSize = 0;
    std::string FontName;
    std::vector<TDialogControl> Controls;
};

// Empty when the module has no such dialog or its template is not in the standard form.
std::optional<TDialogTemplate> ReadDialogTemplate(HMODULE module, int templateId);
