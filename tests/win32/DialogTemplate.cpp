/*
 * Loads a dialog resource from a module and parses its standard (non-extended) template into a
 * TDialogTemplate with one TDialogControl per item. A TTemplateReader cursor walks the locked
 * resource bytes in order: header, menu, class, caption, optional font, then each control aligned
 * to four bytes. Reads past the end set a sticky failure flag and yield zeros, so parsing runs on
 * and the failure is checked once at the end, where any failure turns the whole result into
 * nullopt.
 */
#include "DialogTemplate.h"

#include <cstring>

namespace {

// Cursor over the resource bytes; FPosition only moves forward except when NameOrOrdinal rewinds
// it.
class TTemplateReader {
public:
    TTemplateReader(const BYTE* data, size_t size) : FData(data), FSize(size) {}
    bool Failed() const { return FFailed; }

    WORD Word() {
        WORD value = 0;
        Copy(&value, sizeof(value));
        return value;
    }
    DWORD DoubleWord() {
        DWORD value = 0;
        Copy(&value, sizeof(value));
        return value;
    }
    short Short() { return static_cast<short>(Word()); }
    // Rounds up to a multiple of four, e.g. position 13 becomes 16 while 16 stays 16.
    void AlignToDoubleWord() { FPosition = (FPosition + 3) & ~size_t(3); }
    void Skip(size_t count) { FPosition += count; }

    std::string String() {  // zero-terminated UTF-16, returned as ANSI
        std::wstring text;
        // Stops at the terminating zero or at the first failed read, which returns zero anyway.
        for (WORD c = Word(); c != 0 && !FFailed; c = Word())
            text += static_cast<wchar_t>(c);
        if (text.empty())
            return "";
        // Passing -1 as the length makes the returned size count the terminating zero, so the
        // resize below drops it.
        const int size =
            WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string ansi(size, '\0');
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, ansi.data(), size, nullptr, nullptr);
        ansi.resize(size - 1);
        return ansi;
    }
    // A name that may be an ordinal instead (0xFFFF, then the number).
    std::string NameOrOrdinal(bool* isOrdinal = nullptr, WORD* ordinal = nullptr) {
        // Kept so a plain name can be reread from its first character when the first word is not
        // the 0xFFFF marker.
        const size_t start = FPosition;
        const WORD first = Word();
        if (first == 0xFFFF) {
            const WORD number = Word();
            if (isOrdinal)
                *isOrdinal = true;
            if (ordinal)
                *ordinal = number;
            return "#" + std::to_string(number);
        }
        FPosition = start;
        if (isOrdinal)
            *isOrdinal = false;
        return String();
    }

private:
    void Copy(void* target, size_t count) {
        if (FPosition + count > FSize) {
            FFailed = true;
            std::memset(target, 0, count);
            return;
        }
        std::memcpy(target, FData + FPosition, count);
        FPosition += count;
    }

    const BYTE* FData;
    size_t FSize;
    size_t FPosition = 0;
    bool FFailed = false;
};

// Maps the atoms of predefined control classes to their names; any other atom becomes "#number".
std::string PredefinedClassName(WORD atom) {
    switch (atom) {
        case 0x0080:
            return "Button";
        case 0x0081:
            return "Edit";
        case 0x0082:
            return "Static";
        case 0x0083:
            return "ListBox";
        case 0x0084:
            return "ScrollBar";
        case 0x0085:
            return "ComboBox";
    }
    return "#" + std::to_string(atom);
}

}  // namespace

std::optional<TDialogTemplate> ReadDialogTemplate(HMODULE module, int templateId) {
    // Resource type 5 is RT_DIALOG.
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(templateId), MAKEINTRESOURCEA(5));
    if (!resource)
        return std::nullopt;
    HGLOBAL loaded = LoadResource(module, resource);
    const auto* data = static_cast<const BYTE*>(LockResource(loaded));
    if (!data)
        return std::nullopt;
    TTemplateReader reader(data, SizeofResource(module, resource));

    TDialogTemplate dialog;
    dialog.Style = reader.DoubleWord();
    // An extended template starts with version 1 then 0xFFFF, which read as one little-endian
    // DWORD puts 0xFFFF in the high word.
    if (HIWORD(dialog.Style) == 0xFFFF)
        return std::nullopt;  // the extended form: not what DIALOG statements give
    dialog.ExStyle = reader.DoubleWord();
    const WORD count = reader.Word();
    dialog.X = reader.Short();
    dialog.Y = reader.Short();
    dialog.Width = reader.Short();
    dialog.Height = reader.Short();
    // The menu and class are read only to move past them.
    reader.NameOrOrdinal();  // menu
    reader.NameOrOrdinal();  // window class
    dialog.Caption = reader.String();
    // The point size and font name are present only when DS_SETFONT is set.
    if (dialog.Style & DS_SETFONT) {
        dialog.PointSize = reader.Word();
        dialog.FontName = reader.String();
    }
    for (WORD i = 0; i < count && !reader.Failed(); ++i) {
        // Each control item starts on a four-byte boundary.
        reader.AlignToDoubleWord();
        TDialogControl control;
        control.Style = reader.DoubleWord();
        control.ExStyle = reader.DoubleWord();
        control.X = reader.Short();
        control.Y = reader.Short();
        control.Width = reader.Short();
        control.Height = reader.Short();
        control.Id = reader.Word();
        bool classIsAtom = false;
        WORD atom = 0;
        control.ClassName = reader.NameOrOrdinal(&classIsAtom, &atom);
        if (classIsAtom)
            control.ClassName = PredefinedClassName(atom);
        control.Text = reader.NameOrOrdinal();
        const WORD creationData = reader.Word();  // its size counts this word too
        // For example, a value of 6 skips 4 more bytes, while 0 or 2 skips nothing.
        if (creationData > 2)
            reader.Skip(creationData - 2);
        dialog.Controls.push_back(control);
    }
    if (reader.Failed())
        return std::nullopt;
    return dialog;
}
