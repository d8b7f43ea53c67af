/*
 * Opens an archive for reading and wraps its file stream in a read-ahead stream, turning any
 * failure into a message that names the path. Also escapes control characters in names before they
 * are printed.
 */
#include "ArchiveFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool TArchiveFile::Open(const std::string& path, std::string& error) {
    if (!FStream.OpenForReading(path)) {
        // When the stream will not open, a plain fopen tells a path the C library can still open
        // apart from one the system refuses, whose errno then gives the reason.
        std::FILE* probe = std::fopen(path.c_str(), "rb");  // for the system's reason
        if (probe) {
            std::fclose(probe);
            error = path + ": cannot be opened as a file";
        } else {
            error = path + ": " + std::strerror(errno);
        }
        return false;
    }
    // A negative size is taken as a file too large for 32-bit offsets, and the stream is closed so
    // nothing stays open.
    if (FStream.GetSize() < 0) {
        error = path + ": larger than 2 GiB, which the archive format here cannot address";
        FStream.Close();
        return false;
    }
    // The read-ahead stream keeps a reference to FStream, so FStream must live as long as FReader;
    // both are members of this object.
    FReader = std::make_unique<TReadAheadStream>(FStream);
    return true;
}

std::string EscapedName(const std::string& name) {
    static const char Hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(name.size());
    for (unsigned char c : name) {
        // Example: byte 0x1B becomes \x1b (high nibble 1, low nibble b), while bytes 0x80 and
        // above pass through unchanged.
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += Hex[c >> 4];
            out += Hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}
