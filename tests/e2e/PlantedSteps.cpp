/*
 * Registers the planted-code steps. copy-setup and plant copy files into the run folder,
 * overwriting any earlier copy. expect-planted-runs counts the lines in the .runs record beside
 * the planted copy.
 */
#include "PlantedSteps.h"

#include <windows.h>

#include <fstream>

#include "PlantedCode.h"
#include "WindowProbe.h"

namespace {

void CopyInto(const std::string& from, const std::string& to) {
    if (!CopyFileA(from.c_str(), to.c_str(), FALSE))
        Fail("cannot copy " + Quoted(from) + " to " + Quoted(to) + ", error " +
             std::to_string(GetLastError()));
}

// Each line of the record is one load or start; a record that does not exist yet counts as zero
// runs.
int CountedRuns(const std::string& planted) {
    std::ifstream record(planted + PlantedRunsSuffix, std::ios::binary);
    int count = 0;
    for (std::string line; std::getline(record, line);)
        ++count;
    return count;
}

}  // namespace

void AddPlantedSteps(TStepHandlers& handlers,
                     const std::string& setupPath,
                     const std::string& runFolder,
                     const std::string& plantedFolder) {
    handlers["copy-setup"] = [setupPath, runFolder](const TStep& step) {
        CopyInto(setupPath, runFolder + "\\" + Field(step, 0));
    };
    handlers["plant"] = [runFolder, plantedFolder](const TStep& step) {
        // An empty plantedFolder means this run was given no planted programs, so the step fails
        // instead of copying from a bare file name.
        if (plantedFolder.empty())
            Fail("this run was given no folder of planted programs");
        CopyInto(plantedFolder + "\\" + Field(step, 0), runFolder + "\\" + Field(step, 0));
    };
    handlers["expect-planted-runs"] = [runFolder](const TStep& step) {
        const std::string planted = runFolder + "\\" + Field(step, 0);
        // The expected count is the step's second field; a planted copy that never ran must be
        // expected as 0.
        const int expected = ParseNumber(Field(step, 1));
        const int seen = CountedRuns(planted);
        if (seen != expected)
            Fail("the planted " + Quoted(Field(step, 0)) + " was run " + std::to_string(seen) +
                 " times, not " + std::to_string(expected));
    };
}
