#pragma once
// How two version texts ("1.0", "1.10", "2.0.3") compare: field by field, each field as a
// number, so "1.10" comes after "1.9"; a missing field counts as 0 ("1.0" equals "1.0.0").
// Portable string logic.

#include <string_view>

enum class TVersionOrder {
    Older,  // the installed version is older than ours (or unknown: unreadable, missing)
    Same,
    Newer,
};

// Where `installed` (the Uninstall entry's "DisplayVersion", empty when there is none) stands
// against `ours`. A text that is not digits and dots (empty, "abc", "1..2", "1.2-beta") cannot
// be compared and counts as Older: a reinstall over it is the road that loses nothing.
TVersionOrder CompareInstalledVersion(std::string_view installed, std::string_view ours);
