/*
 * Schedules a waiting file to replace its target through MoveFileExA at the next restart.
 */
#include "RestartRename_win32.h"

#include <windows.h>

bool ReplaceAtRestart(const std::string& waiting, const std::string& target) {
    return MoveFileExA(waiting.c_str(), target.c_str(),
                       MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) != FALSE;
}
