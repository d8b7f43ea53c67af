#pragma once
// The system folders the wizard proposes (Start-menu Programs, Program Files), read from the
// registry, and shell-link files written through the shell's link object.

#include <windows.h>

#include <string>

// A REG_SZ value's text; empty when the value is missing or of another type (REG_EXPAND_SZ
// included).
std::string ReadStringValue(HKEY key, const char* name);
// The all-users Programs folder of the Start menu where the system records one, else the
// current user's; empty when neither is known.
std::string GetProgramsFolder();
// "ProgramFilesDir"; empty when unknown.
std::string GetProgramFilesFolder();
// Writes a shell link. The calling thread must have initialized COM.
HRESULT CreateShellLink(const std::string& target,
                        const std::string& linkPath,
                        const std::string& description,
                        const std::string& arguments,
                        const std::string& iconFile);

// The program (as written into the link, environment strings unexpanded) and the arguments that
// the shell link at `linkPath` starts; false when it cannot be read as a shell link. The calling
// thread must have initialized COM.
bool ReadShellLinkCommand(const std::string& linkPath, std::string& target, std::string& arguments);
