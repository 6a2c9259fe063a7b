// Prints the window model and the menu model as JSON, for the Python tests
// that drive Tapwell.exe: where each control is, its words, the window's
// height for a table of n steps, and the menus' entries in order.
//   {"controls": {"Image3": {"role": "ImageButton", "rect": [x, y, w, h],
//                            "inControlBar": false, "hint": "CLOSE", ...}, ...},
//    "table": {...}, "heights": {"1": 214, ...}, "menus": {"menu": [...], ...}}
// A control's rect is in the window; one of the control bar's is placed as if
// the bar began at 0 (add the bar's top, "controlBarTop" of the step count).
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/MenuModel.h"
#include "app/StepCount.h"
#include "app/WindowModel.h"

namespace {

namespace wm = tapwell::window_model;
namespace mm = tapwell::menu_model;

std::string Quoted(const char* text) {
    if (!text) return "null";
    std::string out = "\"";
    for (const char* c = text; *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += *c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += *c;  // UTF-8 passes as it is
        }
    }
    return out + "\"";
}

// A number that reads back as the same double.
std::string Exact(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string RectJson(const wm::Rect& r) {
    return "[" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + "]";
}

const char* RoleName(wm::Role role) {
    switch (role) {
        case wm::Role::Window: return "Window";
        case wm::Role::Panel: return "Panel";
        case wm::Role::TitleStrip: return "TitleStrip";
        case wm::Role::HintLine: return "HintLine";
        case wm::Role::ImageButton: return "ImageButton";
        case wm::Role::Switch: return "Switch";
        case wm::Role::Marker: return "Marker";
        case wm::Role::ReadOut: return "ReadOut";
        case wm::Role::Field: return "Field";
        case wm::Role::ScrollBar: return "ScrollBar";
    }
    return "";
}

const char* KindName(mm::Kind kind) {
    switch (kind) {
        case mm::Kind::Item: return "Item";
        case mm::Kind::CheckItem: return "CheckItem";
        case mm::Kind::Separator: return "Separator";
        case mm::Kind::Submenu: return "Submenu";
    }
    return "";
}

bool InControlBar(const wm::Control& control) {
    for (const char* at = control.name; at; at = wm::Named(at).parent) {
        if (std::string_view(at) == wm::kControlBarName) return true;
    }
    return false;
}

// The longest table the tests build.
constexpr int kMostSteps = 40;

}  // namespace

int main() {
    std::string out = "{\n  \"controls\": {";
    const char* comma = "\n";
    for (const wm::Control& c : wm::kControls) {
        out += comma;
        comma = ",\n";
        out += "    " + Quoted(c.name) + ": {\"role\": " + Quoted(RoleName(c.role)) +
               ", \"rect\": " + RectJson(wm::InWindow(c, 0)) +
               ", \"inControlBar\": " + (InControlBar(c) ? "true" : "false") + ", \"caption\": " + Quoted(c.caption) +
               ", \"hint\": " + Quoted(c.hint) + ", \"tooltip\": " + Quoted(c.tooltip) + "}";
    }
    out += "\n  },\n  \"table\": {\"rect\": " + RectJson(wm::kTableRect) +
           ", \"firstRowTop\": " + Exact(tapwell::layout::kRowTop) +
           ", \"rowPitch\": " + Exact(tapwell::layout::kRowPitch) +
           ", \"fieldHeight\": " + std::to_string(wm::kRowFieldHeight) + ", \"fields\": [";
    comma = "";
    for (const wm::RowField& f : wm::kRowFields) {
        out += comma;
        comma = ", ";
        out += "{\"name\": " + Quoted(f.name) + ", \"x\": " + std::to_string(f.x) +
               ", \"width\": " + std::to_string(f.width) + "}";
    }
    out += "], \"spots\": {";
    comma = "";
    for (const wm::RowSpot* spot : {&wm::kRowNumber, &wm::kLeftSquare, &wm::kRightSquare, &wm::kTypingBox}) {
        out += comma;
        comma = ", ";
        out += Quoted(spot->name) + ": " + RectJson(spot->rect);
    }
    out += "}},\n";
    // As the front-ends size the window: the control bar's top and the
    // window's height, each rounded half away from zero.
    out += "  \"belowControlBar\": " +
           std::to_string(static_cast<int>(tapwell::layout::kControlBarHeight + tapwell::layout::kBelowControlBar)) +
           ",\n  \"heights\": {";
    std::string tops = "  \"controlBarTop\": {";
    comma = "";
    for (int steps = 1; steps <= kMostSteps; ++steps) {
        const tapwell::TableLayout shown = tapwell::StepCount::ComputeLayout(steps, steps);
        const std::string key = "\"" + std::to_string(steps) + "\": ";
        out += comma + key + std::to_string(std::lround(shown.windowHeight));
        tops += comma + key + std::to_string(std::lround(shown.frame5Top));
        comma = ", ";
    }
    out += "},\n" + tops + "},\n  \"menus\": {";
    std::map<std::string, std::vector<const mm::Entry*>> menus;
    std::vector<std::string> order;
    for (const mm::Entry& e : mm::Entries()) {
        if (!menus.count(e.menu)) order.emplace_back(e.menu);
        menus[e.menu].push_back(&e);
    }
    comma = "\n";
    for (const std::string& menu : order) {
        out += comma;
        comma = ",\n";
        out += "    " + Quoted(menu.c_str()) + ": [";
        const char* inner = "";
        for (const mm::Entry* e : menus[menu]) {
            out += inner;
            inner = ", ";
            out += "{\"name\": " + Quoted(e->name) + ", \"caption\": " + Quoted(e->caption) +
                   ", \"kind\": " + Quoted(KindName(e->kind)) +
                   ", \"always\": " + (e->shown == mm::ShownWhen::Always ? "true" : "false") + "}";
        }
        out += "]";
    }
    out += "\n  }\n}\n";
    // Bytes as they are: the captions are UTF-8.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
