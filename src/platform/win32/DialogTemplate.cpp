/*
 * Builds a dialog template as one growing run of WORDs: the constructor writes the header, menu,
 * class, title and font, then Add appends a control at a time, and Get fills in the control count
 * and hands out the buffer. The pointer from Get leads into the vector, so it goes stale once a
 * later Add makes the vector grow or the object is destroyed.
 */
#include "platform/win32/DialogTemplate.h"

#include <cstring>

namespace tapwell {

namespace {

// Where DLGTEMPLATE's item count sits, in WORDs from the start.
constexpr std::size_t kCountWord = 4;

}  // namespace

DialogTemplate::DialogTemplate(const std::wstring& title, DWORD style, short width, short height) {
    DLGTEMPLATE header{};
    // This style tells the system that a point size and a typeface name follow the title; without
    // it they would be read as the first control.
    header.style = style | DS_SETFONT;
    header.cx = width;
    header.cy = height;
    m_words.resize(sizeof header / sizeof(WORD));
    std::memcpy(m_words.data(), &header, sizeof header);
    Word(0);  // no menu
    Word(0);  // the standard dialog class
    Text(title);
    Word(8);  // the font's size in points
    Text(L"MS Shell Dlg");
}

void DialogTemplate::Add(const std::wstring& windowClass, const std::wstring& text, WORD id, DWORD style, short x,
                         short y, short width, short height, DWORD extendedStyle) {
    // The system expects each control on a DWORD boundary: after 27 WORDs one zero is added, after
    // 28 none.
    AlignToDword();
    DLGITEMTEMPLATE item{};
    item.style = style | WS_CHILD | WS_VISIBLE;
    item.dwExtendedStyle = extendedStyle;
    item.x = x;
    item.y = y;
    item.cx = width;
    item.cy = height;
    item.id = id;
    const std::size_t at = m_words.size();
    m_words.resize(at + sizeof item / sizeof(WORD));
    std::memcpy(m_words.data() + at, &item, sizeof item);
    Text(windowClass);
    Text(text);
    Word(0);  // no creation data
    ++m_count;
}

const DLGTEMPLATE* DialogTemplate::Get() {
    m_words[kCountWord] = m_count;
    AlignToDword();
    return reinterpret_cast<const DLGTEMPLATE*>(m_words.data());
}

void DialogTemplate::Word(WORD value) { m_words.push_back(value); }

void DialogTemplate::Text(const std::wstring& text) {
    for (wchar_t c : text) m_words.push_back(static_cast<WORD>(c));
    m_words.push_back(0);
}

void DialogTemplate::AlignToDword() {
    if (m_words.size() % 2 != 0) m_words.push_back(0);
}

}  // namespace tapwell
