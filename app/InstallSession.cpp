#include "InstallSession.h"

std::string TargetFolder = "C:\\Program Files\\Tarvik";
std::string GroupFolder = "Programs";
std::string GroupName = "Programs";
std::string ProgramsFolder;
bool CreateShortcuts = true;
bool LaunchSettings = false;
bool InstallFinished = false;
TProcessFilesThread* FilesWorker = nullptr;
TProcessShortsThread* ShortcutsWorker = nullptr;

std::string InstallFolder;
int32_t OverwriteMode = 0;
std::string ScreenSaverPath;
std::string ShortcutFolder;
std::string ShortcutSubPath;
