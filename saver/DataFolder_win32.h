#pragma once
// Where the screen saver's data files are: the install folder that setup recorded as the
// "Path" value of the saver's App Paths entry. The saver runs from the Windows folder, so its
// own folder says nothing about it.

#include <string>

// The folder, without a trailing separator; empty when no install is recorded.
std::string FindDataFolder();
// `name` inside the data folder when that file exists; empty otherwise.
std::string DataFilePath(const std::string& folder, const char* name);
