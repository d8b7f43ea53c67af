#include "InstallSession.h"

#include "ExtractionWorker.h"
#include "ProductTexts.h"
#include "ShortcutsWorker.h"

TInstallSession::TInstallSession() {
    TargetFolder = InitialTargetFolder;
    GroupFolder = InitialGroupFolder;
    GroupName = InitialGroupFolder;
}

TInstallSession::~TInstallSession() {
    // The shortcut worker first: it was started last, from the extraction's end.
    ShortcutsWorker.reset();
    FilesWorker.reset();
}
