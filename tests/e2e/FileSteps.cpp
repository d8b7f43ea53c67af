/*
 * Gives the end-to-end test driver its file and folder steps: creating files and folders, holding
 * files open, and checking contents, last-write times, absence, installed payload files and a
 * registry size value. AddFileSteps registers one handler per step name, and every handler expands
 * %NAME% in the step's first field before calling the matching TFileSteps method. All handlers
 * share one TFileSteps object, so a file held by one step stays open until a later release-file
 * step or until the last handler is destroyed. Payload checks list the payload folder given at
 * registration, and fail when that folder is empty.
 */
#include "FileSteps.h"

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "WindowProbe.h"

namespace {

class TFileHandle {  // one open file, closed exactly once
public:
    explicit TFileHandle(HANDLE handle) : FHandle(handle) {}
    ~TFileHandle() {
        if (FHandle != INVALID_HANDLE_VALUE)
            CloseHandle(FHandle);
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    HANDLE Get() const { return FHandle; }
    bool IsOpen() const { return FHandle != INVALID_HANDLE_VALUE; }

private:
    HANDLE FHandle;
};

class TFindHandle {  // one directory search, closed exactly once
public:
    explicit TFindHandle(HANDLE handle) : FHandle(handle) {}
    ~TFindHandle() {
        if (FHandle != INVALID_HANDLE_VALUE)
            FindClose(FHandle);
    }
    TFindHandle(const TFindHandle&) = delete;
    TFindHandle& operator=(const TFindHandle&) = delete;
    HANDLE Get() const { return FHandle; }
    bool IsOpen() const { return FHandle != INVALID_HANDLE_VALUE; }

private:
    HANDLE FHandle;
};

// The step with %NAME% in its path (the first field) replaced by the environment variable, as
// the setup program started by this driver sees it: "%TEMP%\Lunar Tapestry Setup.log".
TStep WithExpandedPath(const TStep& step) {
    TStep expanded = step;
    if (expanded.Fields.empty() || expanded.Fields[0].find('%') == std::string::npos)
        return expanded;
    char buffer[MAX_PATH] = {};
    // The returned length counts the terminating null, so a path that would need more than
    // MAX_PATH characters fails the step instead of being cut short; zero means the call itself
    // failed.
    const DWORD length = ExpandEnvironmentStringsA(step.Fields[0].c_str(), buffer, MAX_PATH);
    if (length == 0 || length > MAX_PATH)
        Fail("cannot expand " + Quoted(step.Fields[0]));
    expanded.Fields[0] = buffer;
    return expanded;
}

// "YYYY-MM-DD hh:mm:ss" as a local time.
SYSTEMTIME ParseLocalTime(const std::string& text) {
    SYSTEMTIME time = {};
    int year, month, day, hour, minute, second;
    char rest = 0;
    // The trailing %c stops trailing text from passing: "1997-10-01 01:00:00" converts 6 fields,
    // while "1997-10-01 01:00:00Z" converts 7 and is rejected. Field ranges are not checked here;
    // MakeFile's SystemTimeToFileTime rejects an impossible date.
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &year, &month, &day, &hour, &minute,
                    &second, &rest) != 6)
        Fail("a time is written YYYY-MM-DD hh:mm:ss, not " + Quoted(text));
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    return time;
}

// Zero-padded fields make equal times give equal strings, so "1997-10-1 1:0:0" and "1997-10-01
// 01:00:00" both become "1997-10-01 01:00:00" and compare by plain string equality. Milliseconds
// are dropped.
std::string FormatTime(const SYSTEMTIME& time) {
    char text[32];
    std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u", time.wYear, time.wMonth,
                  time.wDay, time.wHour, time.wMinute, time.wSecond);
    return text;
}

std::string ErrorText(DWORD error) {
    return "error " + std::to_string(error);
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<char> ReadWholeFile(const std::string& path) {
    // Checked first so that a folder gives this message rather than a bare open error.
    if (IsFolder(path))
        Fail(Quoted(path) + " is a folder, not a file");
    TFileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen())
        Fail("cannot open " + Quoted(path) + " (" + ErrorText(GetLastError()) + ")");
    // Only the low 32 bits of the size are requested. An empty file skips ReadFile and yields an
    // empty vector.
    std::vector<char> bytes(GetFileSize(file.Get(), nullptr));
    DWORD read = 0;
    if (!bytes.empty() &&
        (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
         read != bytes.size()))
        Fail("cannot read " + Quoted(path));
    return bytes;
}

// The file's last-write time as local time, the way the setup program stamps it.
std::string LocalWriteTimeOf(const std::string& path) {
    TFileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen())
        Fail("cannot open " + Quoted(path) + " (" + ErrorText(GetLastError()) + ")");
    FILETIME written = {}, local = {};
    SYSTEMTIME time = {};
    // The file time is stored in UTC and converted to local time here, so the result can be
    // compared with step times, which are written in local time.
    if (!GetFileTime(file.Get(), nullptr, nullptr, &written) ||
        !FileTimeToLocalFileTime(&written, &local) || !FileTimeToSystemTime(&local, &time))
        Fail("cannot read the time of " + Quoted(path));
    return FormatTime(time);
}

// The first byte where two contents differ, described for a failure message.
std::string FirstDifference(const std::vector<char>& seen, const std::vector<char>& expected) {
    // An empty result means identical, and callers test for that. A size mismatch is reported
    // before any byte, e.g. "10 bytes instead of 12".
    if (seen.size() != expected.size())
        return std::to_string(seen.size()) + " bytes instead of " + std::to_string(expected.size());
    for (size_t at = 0; at < seen.size(); ++at)
        if (seen[at] != expected[at])
            return "byte " + std::to_string(at) + " differs";
    return "";
}

class TFileSteps {
public:
    // FPayloadFolder may be empty; only steps that reach SourcePath with "payload:" or
    // PayloadNames then fail.
    explicit TFileSteps(std::string payloadFolder) : FPayloadFolder(std::move(payloadFolder)) {}

    // Open for reading with read sharing only, as a running program's file is in use on
    // Windows: it can be read, not deleted, until it is released.
    void HoldFile(const TStep& step) {
        // As a running program holds its file (others may read it), or with "exclusive" as a
        // program that shares it with nobody.
        const std::string& path = Field(step, 0);
        const bool exclusive = step.Fields.size() > 1 && Field(step, 1) == "exclusive";
        auto held = std::make_unique<TFileHandle>(CreateFileA(path.c_str(), GENERIC_READ,
                                                              exclusive ? 0 : FILE_SHARE_READ,
                                                              nullptr, OPEN_EXISTING, 0, nullptr));
        if (!held->IsOpen())
            Fail("cannot open " + Quoted(path) + " (" + ErrorText(GetLastError()) + ")");
        // Keyed by lower-case path so release-file matches whatever case it uses. Holding the same
        // path again replaces the entry, and the old handle closes when its unique_ptr is
        // overwritten.
        FHeld[Lower(path)] = std::move(held);
    }

    void ReleaseFile(const TStep& step) {
        // Erasing destroys the TFileHandle, and its destructor closes the handle.
        if (FHeld.erase(Lower(Field(step, 0))) == 0)
            Fail(Quoted(Field(step, 0)) + " is not held");
    }

    void MakeFolder(const TStep& step) {
        const std::string& path = Field(step, 0);
        // An existing folder or a missing parent fails the step, because CreateDirectoryA creates
        // one level only.
        if (!CreateDirectoryA(path.c_str(), nullptr))
            Fail("cannot create the folder " + Quoted(path) + " (" + ErrorText(GetLastError()) +
                 ")");
    }

    void MakeFile(const TStep& step) {
        const std::string& path = Field(step, 0);
        const SYSTEMTIME local = ParseLocalTime(Field(step, 1));
        const std::string text = OptionalField(step, 2, "");
        FILETIME localStamp = {}, stamp = {};
        // The step's time is local, but SetFileTime takes UTC, hence the local-to-UTC conversion
        // before the file is touched.
        if (!SystemTimeToFileTime(&local, &localStamp) ||
            !LocalFileTimeToFileTime(&localStamp, &stamp))
            Fail("not a valid time: " + Quoted(Field(step, 1)));
        // CREATE_ALWAYS truncates an existing file. A missing TEXT field writes a zero-byte file.
        TFileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsOpen())
            Fail("cannot create " + Quoted(path) + " (" + ErrorText(GetLastError()) + ")");
        DWORD written = 0;
        // The stamp is set after the write, so the write itself does not leave the current time as
        // the last-write time.
        if (!WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written,
                       nullptr) ||
            written != text.size() || !SetFileTime(file.Get(), nullptr, nullptr, &stamp))
            Fail("cannot write " + Quoted(path));
    }

    void ExpectFile(const TStep& step) {
        const std::string& path = Field(step, 0);
        const std::string& how = Field(step, 1);
        const std::string& what = Field(step, 2);
        if (!Exists(path))
            Fail(Quoted(path) + " does not exist");
        const std::vector<char> seen = ReadWholeFile(path);
        if (how == "text") {
            const std::string text(seen.begin(), seen.end());
            if (text != what)
                Fail(Quoted(path) + " holds " + Quoted(text.substr(0, 200)) + ", not " +
                     Quoted(what));
        } else if (how == "has-line") {
            // One whole line (CR LF or LF ended) reads exactly TEXT.
            const std::string text(seen.begin(), seen.end());
            std::string line;
            bool found = false;
            // The index runs up to text.size() inclusive so a last line without a newline is still
            // compared. "a\r\nb" yields the lines "a" and "b". A file ending in a newline, or an
            // empty file, also yields an empty final line, which matches an empty TEXT.
            for (size_t i = 0; i <= text.size() && !found; ++i) {
                if (i == text.size() || text[i] == '\n') {
                    if (!line.empty() && line.back() == '\r')
                        line.pop_back();
                    found = line == what;
                    line.clear();
                } else {
                    line += text[i];
                }
            }
            if (!found)
                Fail(Quoted(path) + " has no line " + Quoted(what) + "; it holds " +
                     Quoted(text.substr(0, 2000)));
        } else if (how == "same-as") {
            // "payload:NAME" is resolved inside the payload folder; any other source is read as
            // the path it is.
            const std::string source = SourcePath(what);
            const std::string difference = FirstDifference(seen, ReadWholeFile(source));
            if (!difference.empty())
                Fail(Quoted(path) + " is not a copy of " + Quoted(source) + ": " + difference);
        } else {
            Fail("expect-file compares by same-as, text or has-line, not " + Quoted(how));
        }
    }

    void ExpectFileTime(const TStep& step) {
        const std::string& path = Field(step, 0);
        // Formatting the parsed time normalises the step's spelling before it is compared with the
        // file's time.
        const std::string expected = FormatTime(ParseLocalTime(Field(step, 1)));
        const std::string seen = LocalWriteTimeOf(path);
        if (seen != expected)
            Fail(Quoted(path) + " was last written at " + seen + " local time, not " + expected);
    }

    void ExpectFolder(const TStep& step) {
        const std::string& path = Field(step, 0);
        if (!IsFolder(path))
            Fail(Quoted(path) + (Exists(path) ? " is a file, not a folder" : " does not exist"));
    }

    void ExpectAbsent(const TStep& step) {
        const std::string& path = Field(step, 0);
        if (Exists(path))
            Fail(Quoted(path) + " exists" + (IsFolder(path) ? " (a folder)" : " (a file)"));
    }

    void ExpectNoFileLike(const TStep& step) {
        const std::string folder = WithoutTrailingSeparator(Field(step, 0));
        const std::string& pattern = Field(step, 1);
        WIN32_FIND_DATAA found;
        // When nothing matches, or the folder cannot be searched, FindFirstFileA fails and the
        // step passes.
        HANDLE search = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return;
        std::string match;
        // The wildcard can also match the "." and ".." entries, so those are skipped. The loop
        // stops at the first real match.
        do {
            const std::string name = found.cFileName;
            if (name != "." && name != "..")
                match = name;
        } while (match.empty() && FindNextFileA(search, &found));
        FindClose(search);
        if (!match.empty())
            Fail(Quoted(folder + "\\" + match) + " exists, like " + Quoted(pattern));
    }

    void ExpectPayloadInstalled(const TStep& step) {
        const std::string folder = WithoutTrailingSeparator(Field(step, 0));
        const std::string screenSaverFolder = WithoutTrailingSeparator(Field(step, 1));
        const std::string expectedTime = FormatTime(ParseLocalTime(Field(step, 2)));
        const bool nothingElse = OptionalField(step, 3, "") == "nothing-else";
        // Only plain files of the payload folder count; its subfolders are left out by
        // PayloadNames.
        const std::vector<std::string> names = PayloadNames();
        if (names.empty())
            Fail("the payload folder " + Quoted(FPayloadFolder) + " holds no file");
        std::set<std::string> inFolder;
        for (const std::string& name : names) {
            // Any name containing ".scr" goes to the screen saver folder. Only the other names are
            // recorded in inFolder, which the nothing-else check uses later.
            const bool isScreenSaver = name.find(".scr") != std::string::npos;
            const std::string installed =
                (isScreenSaver ? screenSaverFolder : folder) + "\\" + name;
            if (!isScreenSaver)
                inFolder.insert(Lower(name));
            if (!Exists(installed))
                Fail("the payload file " + Quoted(name) + " was not installed as " +
                     Quoted(installed));
            const std::string source = FPayloadFolder + "\\" + name;
            // Each installed file must exist, be byte-identical with its source and carry the
            // expected local last-write time, checked in that order so the first failing property
            // is reported.
            const std::string difference =
                FirstDifference(ReadWholeFile(installed), ReadWholeFile(source));
            if (!difference.empty())
                Fail(Quoted(installed) + " is not a copy of " + Quoted(source) + ": " + difference);
            const std::string seenTime = LocalWriteTimeOf(installed);
            if (seenTime != expectedTime)
                Fail(Quoted(installed) + " was last written at " + seenTime + " local time, not " +
                     expectedTime);
        }
        // Names in FOLDER are compared case-insensitively with the payload names. Subfolders of
        // FOLDER are listed too, so any of them also fails the check.
        if (nothingElse)
            for (const std::string& name : NamesIn(folder))
                if (!inFolder.count(Lower(name)))
                    Fail(Quoted(folder) + " holds " + Quoted(name) +
                         ", which is no file of the payload");
    }

    // expect-payload-size-value | KEY | NAME
    void ExpectPayloadSizeValue(const TStep& step) {
        uint64_t total = 0;
        // The total counts only plain payload files, each read in full to learn its size.
        for (const std::string& name : PayloadNames())
            total += ReadWholeFile(FPayloadFolder + "\\" + name).size();
        const std::string& path = Field(step, 0);
        if (path.rfind("HKLM\\", 0) != 0)
            Fail("the payload's size is looked for under HKLM\\..., not " + Quoted(path));
        DWORD type = 0, data = 0, size = sizeof(data);
        // The 5 characters of "HKLM\" are stripped to get the subkey. The buffer holds one DWORD,
        // so a value that needs more room makes the call fail and is reported as missing.
        if (RegGetValueA(HKEY_LOCAL_MACHINE, path.substr(5).c_str(), Field(step, 1).c_str(),
                         RRF_RT_ANY, &type, &data, &size) != ERROR_SUCCESS)
            Fail("no value " + Quoted(Field(step, 1)) + " in " + Quoted(path));
        if (type != REG_DWORD)
            Fail("the value " + Quoted(Field(step, 1)) + " is of type " + std::to_string(type) +
                 ", not REG_DWORD");
        // Rounded up to whole KB: 1024 bytes gives 1, 1025 gives (1025 + 1023) / 1024 = 2, and 0
        // gives 0.
        const uint64_t kb = (total + 1023) / 1024;
        if (data != kb)
            Fail("the value " + Quoted(Field(step, 1)) + " is " + std::to_string(data) +
                 ", not the payload's " + std::to_string(kb) + " KB (" + std::to_string(total) +
                 " bytes)");
    }

private:
    // "payload:readme.txt" becomes FPayloadFolder + "\readme.txt".
    std::string SourcePath(const std::string& source) const {
        const std::string prefix = "payload:";
        if (source.rfind(prefix, 0) != 0)
            return source;
        if (FPayloadFolder.empty())
            Fail("this run was given no payload folder, so " + Quoted(source) + " is unknown");
        return FPayloadFolder + "\\" + source.substr(prefix.size());
    }

    std::vector<std::string> PayloadNames() const {
        if (FPayloadFolder.empty())
            Fail("this run was given no payload folder");
        std::vector<std::string> names;
        for (const std::string& name : NamesIn(FPayloadFolder))
            if (!IsFolder(FPayloadFolder + "\\" + name))
                names.push_back(name);
        return names;
    }

    // Returns files and folders alike, without "." and "..". A folder that cannot be listed fails
    // the step.
    static std::vector<std::string> NamesIn(const std::string& folder) {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found = {};
        TFindHandle search(FindFirstFileA((folder + "\\*").c_str(), &found));
        if (!search.IsOpen())
            Fail("cannot list the folder " + Quoted(folder));
        do {
            const std::string name = found.cFileName;
            if (name != "." && name != "..")
                names.push_back(name);
        } while (FindNextFileA(search.Get(), &found));
        return names;
    }

    // The size limit keeps a drive root such as "C:\" intact, while "C:\Games\" becomes
    // "C:\Games". Callers then append "\" + name without doubling the separator.
    static std::string WithoutTrailingSeparator(std::string path) {
        if (path.size() > 3 && (path.back() == '\\' || path.back() == '/'))
            path.pop_back();
        return path;
    }

    std::string FPayloadFolder;
    // Entries live until release-file erases them or the TFileSteps object is destroyed together
    // with the last handler that shares it.
    std::map<std::string, std::unique_ptr<TFileHandle>> FHeld;  // by lower-case path
};

}  // namespace

void AddFileSteps(TStepHandlers& handlers, const std::string& payloadFolder) {
    // Shared by every handler lambda, so held files and the payload folder persist across steps.
    auto steps = std::make_shared<TFileSteps>(payloadFolder);
    handlers["create-folder"] = [steps](const TStep& step) {
        steps->MakeFolder(WithExpandedPath(step));
    };
    handlers["create-file"] = [steps](const TStep& step) {
        steps->MakeFile(WithExpandedPath(step));
    };
    handlers["hold-file"] = [steps](const TStep& step) { steps->HoldFile(WithExpandedPath(step)); };
    handlers["release-file"] = [steps](const TStep& step) {
        steps->ReleaseFile(WithExpandedPath(step));
    };
    handlers["expect-file"] = [steps](const TStep& step) {
        steps->ExpectFile(WithExpandedPath(step));
    };
    handlers["expect-file-time"] = [steps](const TStep& step) {
        steps->ExpectFileTime(WithExpandedPath(step));
    };
    handlers["expect-folder"] = [steps](const TStep& step) {
        steps->ExpectFolder(WithExpandedPath(step));
    };
    handlers["expect-absent"] = [steps](const TStep& step) {
        steps->ExpectAbsent(WithExpandedPath(step));
    };
    handlers["expect-no-file-like"] = [steps](const TStep& step) {
        steps->ExpectNoFileLike(WithExpandedPath(step));
    };
    handlers["expect-payload-size-value"] = [steps](const TStep& step) {
        steps->ExpectPayloadSizeValue(WithExpandedPath(step));
    };
    handlers["expect-payload-installed"] = [steps](const TStep& step) {
        steps->ExpectPayloadInstalled(WithExpandedPath(step));
    };
}
