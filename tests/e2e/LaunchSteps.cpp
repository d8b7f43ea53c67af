#include "LaunchSteps.h"

#include <tlhelp32.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "WindowProbe.h"

namespace {

// The record is read afresh on every look; while the file does not exist the stream is empty and
// RecordedCalls returns no calls.
const char* const CallRecordPath = "C:\\desk-cpl-calls.txt";

// One call as recorded; Folder, Command and Parent stay empty when their lines are absent.
struct TCall {
    std::string Argument;
    std::string Folder;
    std::string Command;
    std::string Parent;  // explorer.exe: started by the desktop's shell
};

// Every call recorded so far; a call is recorded in one piece, so no half call is seen.
std::vector<TCall> RecordedCalls() {
    std::vector<TCall> calls;
    std::ifstream record(CallRecordPath, std::ios::binary);
    std::string line;
    while (std::getline(record, line)) {
        // A trailing carriage return is dropped, so lines written with CRLF ends compare the same
        // as LF ones.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // An argument= line opens a new call, and folder=, command= and parent= lines fill in the
        // latest call. These are skipped before any call has begun, and other lines are ignored.
        // The substr offsets are the prefix lengths, e.g. 9 for argument=.
        if (line.rfind("argument=", 0) == 0)
            calls.push_back({line.substr(9), "", "", ""});
        else if (line.rfind("folder=", 0) == 0 && !calls.empty())
            calls.back().Folder = line.substr(7);
        else if (line.rfind("command=", 0) == 0 && !calls.empty())
            calls.back().Command = line.substr(8);
        else if (line.rfind("parent=", 0) == 0 && !calls.empty())
            calls.back().Parent = line.substr(7);
    }
    return calls;
}

// Walks a process snapshot and stops at the first entry whose lowered file name is rundll32.exe; a
// snapshot that cannot be taken fails the step.
bool IsRundllRunning() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        Fail("cannot list the processes");
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    bool running = false;
    for (BOOL more = Process32First(snapshot, &entry); more && !running;
         more = Process32Next(snapshot, &entry))
        running = Lower(entry.szExeFile) == "rundll32.exe";
    CloseHandle(snapshot);
    return running;
}

// The program's name of a command line (quoted or not) and the arguments after it.
std::pair<std::string, std::string> SplitCommand(const std::string& command) {
    // Unquoted, the program ends at the first space. Quoted, it ends at the closing quote, and
    // with no closing quote the whole rest after the opening quote is the program and no arguments
    // follow.
    size_t end = command.find(' ');
    std::string program = command.substr(0, end);
    if (!command.empty() && command[0] == '"') {
        end = command.find('"', 1);
        program = command.substr(1, end == std::string::npos ? end : end - 1);
        end = end == std::string::npos ? end : end + 1;
    }
    // Spaces between the program and its arguments are skipped; when nothing follows, the
    // arguments are empty.
    const size_t arguments = end == std::string::npos ? end : command.find_first_not_of(' ', end);
    return {program, arguments == std::string::npos ? "" : command.substr(arguments)};
}

// `command` is `expected` as the desktop's shell writes it: the program by its full path in
// the system folder (quoted), the arguments unchanged.
bool IsShellSpelling(const std::string& command, const std::string& expected) {
    // The system folder joined with the expected program's bare name is what the shell's full path
    // must equal, compared in lower case; the arguments must match exactly.
    char systemFolder[MAX_PATH] = {};
    GetSystemDirectoryA(systemFolder, sizeof(systemFolder));
    const auto [program, arguments] = SplitCommand(command);
    const auto [expectedProgram, expectedArguments] = SplitCommand(expected);
    return Lower(program) == Lower(std::string(systemFolder) + "\\" + expectedProgram) &&
           arguments == expectedArguments;
}

// Holds the one count that both launch steps share, so a scenario can run the setup more than
// once.
class TLaunchSteps {
public:
    void ExpectLaunch(const TStep& step) {
        const std::string& argument = Field(step, 0);
        const std::string& folder = Field(step, 1);
        std::vector<TCall> calls;
        // First waits until the record holds more calls than already seen, then until every
        // rundll32.exe has ended, so that a second call still under way is counted too.
        Eventually([&]() -> std::string {
            calls = RecordedCalls();
            return calls.size() > FCallsSeen ? "the screen saver installer was not started" : "";
        });
        // A second call may still be on its way: let every started installer end first.
        Eventually([]() -> std::string {
            return IsRundllRunning() ? "rundll32.exe is still running" : "";
        });
        // Re-read after both waits; exactly one new call passes. Example: with FCallsSeen 1 and
        // three recorded calls, the step fails, reporting 2 starts.
        calls = RecordedCalls();
        if (calls.size() != FCallsSeen + 1)
            Fail("the screen saver installer was started " +
                 std::to_string(calls.size() - FCallsSeen) + " times, not once");
        // Counted as seen before the field comparisons below.
        FCallsSeen = calls.size();
        // Which road the setup took: the desktop's shell, or its own start.
        const bool byShell = Lower(calls.back().Parent) == "explorer.exe";
        std::printf("     started by %s (%s)\n", calls.back().Parent.c_str(),
                    byShell ? "the desktop's shell, as the user of the desktop"
                            : "the setup itself: no desktop shell to ask");
        if (calls.back().Argument != argument)
            Fail("the screen saver installer was given " + Quoted(calls.back().Argument) +
                 ", not " + Quoted(argument));
        if (calls.back().Folder != folder)
            Fail("the screen saver installer ran in " + Quoted(calls.back().Folder) + ", not " +
                 Quoted(folder));
        // The command line is checked only when a third field is given. An exact match passes, and
        // when the shell started the installer, the shell's full-path spelling of the program also
        // passes.
        if (step.Fields.size() > 2 && calls.back().Command != Field(step, 2) &&
            !(byShell && IsShellSpelling(calls.back().Command, Field(step, 2))))
            Fail("the screen saver installer's command line was " + Quoted(calls.back().Command) +
                 ", not " + Quoted(Field(step, 2)));
    }

    // Waits until no rundll32.exe runs; then any call beyond those already seen fails the step,
    // naming the newest call's argument.
    void ExpectNoLaunch(const TStep&) {
        Eventually([]() -> std::string {
            return IsRundllRunning() ? "rundll32.exe is still running" : "";
        });
        const std::vector<TCall> calls = RecordedCalls();
        if (calls.size() != FCallsSeen)
            Fail("the screen saver installer was started with " + Quoted(calls.back().Argument));
    }

private:
    // Number of recorded calls matched by earlier launch steps; starts at 0 for a fresh record.
    size_t FCallsSeen = 0;
};

}  // namespace

// Both handlers capture the same shared TLaunchSteps, which lives as long as either handler does.
void AddLaunchSteps(TStepHandlers& handlers) {
    auto steps = std::make_shared<TLaunchSteps>();
    handlers["expect-launch"] = [steps](const TStep& step) { steps->ExpectLaunch(step); };
    handlers["expect-no-launch"] = [steps](const TStep& step) { steps->ExpectNoLaunch(step); };
}
