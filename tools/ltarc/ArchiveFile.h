#pragma once
// An archive file opened for the tool: read piece by piece through a file stream and a
// read-ahead window of 64 KB, so the memory a command needs does not grow with the archive.
// Also the escaping of names for the terminal, which every command that prints an entry name
// uses.

#include <cstdint>
#include <memory>
#include <string>

#include "ReadAheadStream.h"
#include "Streams.h"

class TArchiveFile {
public:
    // False, with a message in `error`, when the file cannot be opened or is 2 GiB or larger
    // (the format's offsets are signed 32 bits).
    bool Open(const std::string& path, std::string& error);
    // The archive's bytes, after a successful Open.
    TAbstractStream& Stream() { return *FReader; }

private:
    TMyFileStream FStream;
    std::unique_ptr<TReadAheadStream> FReader;
};

// `name` with every control character (and DEL) written as \xNN, so that a name from an
// archive cannot move the cursor, clear the screen or forge a line of output.
std::string EscapedName(const std::string& name);
