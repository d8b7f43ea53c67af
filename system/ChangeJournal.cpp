#include "ChangeJournal.h"

#include "PathChecks.h"

namespace {

constexpr char Digits[] = "0123456789ABCDEF";

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Bytes as two hexadecimal digits each: any byte survives, the tab and the zero included.
void AppendHexBytes(std::string& text, const std::string& bytes) {
    for (unsigned char byte : bytes) {
        text += Digits[byte >> 4];
        text += Digits[byte & 0xF];
    }
}

bool ReadHexBytes(const std::string& text, std::string& bytes) {
    if (text.size() % 2 != 0)
        return false;
    bytes.clear();
    for (size_t at = 0; at < text.size(); at += 2) {
        const int high = HexValue(text[at]);
        const int low = HexValue(text[at + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high << 4 | low);
    }
    return true;
}

// A number as 16 hexadecimal digits: the library's conversions would bring a good part of the
// C runtime into the 32-bit program.
void AppendHexNumber(std::string& text, uint64_t value) {
    for (int digit = 15; digit >= 0; digit--)
        text += Digits[(value >> (4 * digit)) & 0xF];
}

bool ReadHexNumber(const std::string& text, uint64_t& value) {
    if (text.empty() || text.size() > 16)
        return false;
    value = 0;
    for (char c : text) {
        const int digit = HexValue(c);
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    return true;
}

std::vector<std::string> SplitFields(const std::string& text, char separator) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        fields.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

// NAME:TYPE:DATA, each in hexadecimal, one value after the other, each ended by ';'.
std::string FormatValues(const std::vector<TRegistryValue>& values) {
    std::string text;
    for (const TRegistryValue& value : values) {
        AppendHexBytes(text, value.Name);
        text += ':';
        AppendHexNumber(text, value.Type);
        text += ':';
        AppendHexBytes(text, value.Data);
        text += ';';
    }
    return text;
}

bool ParseValues(const std::string& text, std::vector<TRegistryValue>& values) {
    values.clear();
    if (text.empty())
        return true;
    if (text.back() != ';')
        return false;
    for (const std::string& item : SplitFields(text.substr(0, text.size() - 1), ';')) {
        const std::vector<std::string> parts = SplitFields(item, ':');
        TRegistryValue value;
        uint64_t type = 0;
        if (parts.size() != 3 || !ReadHexBytes(parts[0], value.Name) ||
            !ReadHexNumber(parts[1], type) || type > 0xFFFFFFFFu ||
            !ReadHexBytes(parts[2], value.Data))
            return false;
        value.Type = static_cast<uint32_t>(type);
        values.push_back(value);
    }
    return true;
}

// How many fields after the kind letter each kind has.
int FieldCount(TJournalKind kind) {
    switch (kind) {
        case TJournalKind::Committed:
            return 0;
        case TJournalKind::Parents:
        case TJournalKind::Folder:
        case TJournalKind::Temporary:
        case TJournalKind::Abandoned:
        case TJournalKind::Key:
            return 1;
        case TJournalKind::MovedAside:
        case TJournalKind::KeyValues:
            return 2;
        case TJournalKind::File:
            return 3;
    }
    return -1;
}

bool IsKind(char letter) {
    return FieldCount(static_cast<TJournalKind>(letter)) >= 0;
}

}  // namespace

std::string FormatJournalEntry(const TJournalEntry& entry) {
    std::string text(1, static_cast<char>(entry.Kind));
    if (FieldCount(entry.Kind) == 0)
        return text;
    text += '\t';
    text += entry.Path;
    switch (entry.Kind) {
        case TJournalKind::MovedAside:
            text += '\t';
            text += entry.Aside;
            break;
        case TJournalKind::File:
            text += '\t';
            AppendHexNumber(text, static_cast<uint64_t>(entry.Facts.Size < 0 ? 0 : entry.Facts.Size));
            text += '\t';
            AppendHexNumber(text, entry.Facts.Crc);
            break;
        case TJournalKind::KeyValues:
            text += '\t';
            text += FormatValues(entry.Values);
            break;
        default:
            break;
    }
    return text;
}

bool ParseJournalEntry(const std::string& text, TJournalEntry& entry) {
    if (text.empty() || !IsKind(text[0]))
        return false;
    entry = TJournalEntry();
    entry.Kind = static_cast<TJournalKind>(text[0]);
    const int count = FieldCount(entry.Kind);
    if (count == 0)
        return text.size() == 1;
    if (text.size() < 2 || text[1] != '\t')
        return false;
    const std::vector<std::string> fields = SplitFields(text.substr(2), '\t');
    if (static_cast<int>(fields.size()) != count)
        return false;
    entry.Path = fields[0];
    // Every kind but the journal's own parents names something.
    if (entry.Path.empty() && entry.Kind != TJournalKind::Parents)
        return false;
    switch (entry.Kind) {
        case TJournalKind::MovedAside:
            entry.Aside = fields[1];
            return !entry.Aside.empty();
        case TJournalKind::File: {
            uint64_t size = 0;
            uint64_t crc = 0;
            if (!ReadHexNumber(fields[1], size) || !ReadHexNumber(fields[2], crc) ||
                size > static_cast<uint64_t>(INT64_MAX) || crc > 0xFFFFFFFFu)
                return false;
            entry.Facts.Size = static_cast<int64_t>(size);
            entry.Facts.Crc = static_cast<uint32_t>(crc);
            return true;
        }
        case TJournalKind::KeyValues:
            return ParseValues(fields[1], entry.Values);
        default:
            return true;
    }
}

TUndoAction UndoActionOf(TJournalKind kind) {
    switch (kind) {
        case TJournalKind::Folder:
            return TUndoAction::RemoveFolderIfEmpty;
        case TJournalKind::Temporary:
        case TJournalKind::File:
            return TUndoAction::RemoveFile;
        case TJournalKind::MovedAside:
            return TUndoAction::MoveBack;
        case TJournalKind::Key:
            return TUndoAction::DeleteKey;
        case TJournalKind::KeyValues:
            return TUndoAction::RestoreValues;
        default:
            return TUndoAction::Nothing;
    }
}

std::vector<bool> EntriesUndoneAlready(const std::vector<TJournalEntry>& entries) {
    std::vector<bool> skipped(entries.size(), false);
    for (size_t i = 0; i < entries.size(); i++) {
        if (entries[i].Kind != TJournalKind::Abandoned)
            continue;
        // The nearest F before it for the same path.
        for (size_t j = i; j-- > 0;) {
            if (entries[j].Kind == TJournalKind::File && IsSamePath(entries[j].Path, entries[i].Path)) {
                skipped[j] = true;
                break;
            }
        }
    }
    return skipped;
}

bool IsCommitted(const std::vector<TJournalEntry>& entries) {
    for (const TJournalEntry& entry : entries) {
        if (entry.Kind == TJournalKind::Committed)
            return true;
    }
    return false;
}
