/*
 * Decides where each payload entry is written and whether an existing file there is replaced.
 * ChooseTarget builds the path, asks the caller's Probe what lies there, and only for a
 * same-or-newer file consults or records the run-wide overwrite answer. NeedsOwnAccessList
 * separately judges a created folder against Program Files.
 */
#include "TargetPolicy.h"

#include "PathChecks.h"
#include "Paths.h"
#include "ProductIdentity.h"

bool IsScreenSaverEntry(const std::string& entryName) {
    return entryName.find(ScreenSaverExtension) != std::string::npos;
}

TExistingFile CompareWithStamp(uint64_t writeTime, uint64_t stampTime) {
    return writeTime >= stampTime ? TExistingFile::SameOrNewer : TExistingFile::Older;
}

std::string ChooseTarget(const TTargetRequest& request, TOverwriteMode& mode) {
    std::string folder = request.Folder;
    if (IsScreenSaverEntry(request.EntryName) && !request.WindowsFolder.empty())
        folder = request.WindowsFolder;
    // No folder at all would put the file at the root of the current drive.
    if (folder.empty())
        return std::string();
    if (!IsSlash(folder.back()))
        folder += '\\';
    const std::string target = folder + NameOfPath(request.EntryName);

    // Empty and older targets are written without asking; only a SameOrNewer result reaches the
    // question.
    if (request.Probe(request.Context, target) != TExistingFile::SameOrNewer)
        return target;
    if (mode == TOverwriteMode::Ask) {
        mode = request.Ask(request.Context, request.EntryName) ? TOverwriteMode::OverwriteAll
                                                               : TOverwriteMode::SkipAll;
    }
    // SkipAll, whether chosen now or earlier, gives an empty target, which means the entry is not
    // written.
    return mode == TOverwriteMode::OverwriteAll ? target : std::string();
}

bool NeedsOwnAccessList(const std::string& createdTop, const std::string& programFiles) {
    if (programFiles.empty() || !IsPlainFullPath(programFiles) || !IsPlainFullPath(createdTop))
        return true;
    return !IsInsideFolder(createdTop, programFiles) && !IsSamePath(createdTop, programFiles);
}
