/*
 * Finds the folder of the running program from the /proc/self/exe link, or gives empty text when
 * that link cannot be read.
 */
#include <unistd.h>

#include <climits>

#include "Paths.h"

std::string ExeFolder() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? FolderOfPath(std::string(path, static_cast<size_t>(length)))
                      : std::string();
}
