#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tapwell {

// A dialog described in memory, for DialogBoxIndirectParamW and
// CreateDialogIndirectParamW: no resource script is needed for a box whose
// texts are only known when it opens. Units are dialog units.
class DialogTemplate {
public:
    // The box itself, in the system's dialog font.
    DialogTemplate(const std::wstring& title, DWORD style, short width, short height);

    // A control of one of the system's classes (L"BUTTON", L"EDIT", L"STATIC", ...).
    void Add(const std::wstring& windowClass, const std::wstring& text, WORD id, DWORD style, short x, short y,
             short width, short height, DWORD extendedStyle = 0);

    // The template as the dialog functions read it.
    const DLGTEMPLATE* Get();

private:
    void Word(WORD value);
    void Text(const std::wstring& text);
    void AlignToDword();

    std::vector<WORD> m_words;
    WORD m_count = 0;
};

}  // namespace tapwell
