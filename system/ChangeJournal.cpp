#include "ChangeJournal.h"

namespace {

constexpr char Digits[] = "0123456789ABCDEF";

// A number as hexadecimal digits: the library's conversions would bring a good part of the C
// runtime into the 32-bit program.
void AppendHex(std::string& text, uint64_t value, int digits) {
    for (int digit = digits - 1; digit >= 0; digit--)
        text += Digits[(value >> (4 * digit)) & 0xF];
}

bool ReadHex(const std::string& text, uint64_t& value) {
    if (text.empty() || text.size() > 16)
        return false;
    value = 0;
    for (char c : text) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    return true;
}

// How many fields after the kind letter each kind has; -1 for no kind.
int FieldCount(char letter) {
    switch (static_cast<TJournalKind>(letter)) {
        case TJournalKind::Committed:
            return 0;
        case TJournalKind::Parents:
        case TJournalKind::Folder:
        case TJournalKind::Temporary:
        case TJournalKind::Abandoned:
        case TJournalKind::Key:
            return 1;
        case TJournalKind::MovedAside:
        case TJournalKind::AtRestart:
        case TJournalKind::KeyValues:
            return 2;
        case TJournalKind::File:
            return 3;
    }
    return -1;
}

}  // namespace

std::string FormatJournalEntry(const TJournalEntry& entry) {
    std::string text(1, static_cast<char>(entry.Kind));
    const int fields = FieldCount(static_cast<char>(entry.Kind));
    if (fields >= 1) {
        text += '\t';
        text += entry.Path;
    }
    if (fields == 2) {
        text += '\t';
        text += entry.Aside;
    }
    if (fields == 3) {
        text += '\t';
        AppendHex(text, static_cast<uint64_t>(entry.Facts.Size < 0 ? 0 : entry.Facts.Size), 16);
        text += '\t';
        AppendHex(text, entry.Facts.Crc, 8);
    }
    return text;
}

bool ParseJournalEntry(const std::string& text, TJournalEntry& entry) {
    if (text.empty())
        return false;
    const int count = FieldCount(text[0]);
    if (count < 0)
        return false;
    entry = TJournalEntry();
    entry.Kind = static_cast<TJournalKind>(text[0]);
    // The fields, each after a tab; none may hold one.
    std::string fields[3];
    int found = 0;
    for (size_t at = 1; at < text.size(); at++) {
        if (text[at] == '\t') {
            if (++found > count)
                return false;
        } else if (found == 0) {
            return false;  // the kind letter is followed by a tab or by nothing
        } else {
            fields[found - 1] += text[at];
        }
    }
    if (found != count)
        return false;
    entry.Path = fields[0];
    // Every kind but the journal's own parents and the commit mark names something.
    if (count > 0 && entry.Path.empty() && entry.Kind != TJournalKind::Parents)
        return false;
    if (count == 2) {
        entry.Aside = fields[1];
        return !entry.Aside.empty();
    }
    if (count == 3) {
        uint64_t size = 0;
        uint64_t crc = 0;
        if (!ReadHex(fields[1], size) || !ReadHex(fields[2], crc) ||
            size > static_cast<uint64_t>(INT64_MAX) || crc > 0xFFFFFFFFu)
            return false;
        entry.Facts.Size = static_cast<int64_t>(size);
        entry.Facts.Crc = static_cast<uint32_t>(crc);
    }
    return true;
}
