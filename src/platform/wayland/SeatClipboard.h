#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct wl_display;
struct wl_seat;
struct zwlr_data_control_manager_v1;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_source_v1;
struct zwlr_data_control_offer_v1;

namespace tapwell {

// The clipboard (the selection) of a Wayland seat, for a client without a
// window, through data control (zwlr_data_control_manager_v1, which KWin and
// wlroots compositors offer): what it holds can be read, and this client can
// make its own data the selection. Data this client offers is served from
// its connection: while the backend reads its events (DispatchPending).
class SeatClipboard {
public:
    // The data of each MIME type the selection gives; empty: no selection.
    using Contents = std::vector<std::pair<std::string, std::string>>;

    // Takes the manager (bound by the caller) and watches the seat's selection.
    SeatClipboard(wl_display* display, zwlr_data_control_manager_v1* manager, wl_seat* seat);
    ~SeatClipboard();
    SeatClipboard(const SeatClipboard&) = delete;
    SeatClipboard& operator=(const SeatClipboard&) = delete;

    // What the selection holds now, every type of it; types whose owner does
    // not answer within a moment are left out.
    Contents Read();
    // Makes `contents` the selection, offered by this client (empty: clears it).
    bool Set(Contents contents);
    // Text as the selection, in the types programs ask text for.
    bool SetText(const std::string& text);
    // Waits, reading the compositor's events, until another client has been
    // given data of this client's selection since the last Set; false at the time-out.
    bool AwaitServed(std::chrono::milliseconds timeout);

    // The C callbacks.
    struct Listeners;
    friend struct Listeners;

private:
    struct Source {
        SeatClipboard* owner = nullptr;
        zwlr_data_control_source_v1* source = nullptr;
        Contents contents;
    };
    void DropSource(zwlr_data_control_source_v1* source);

    wl_display* m_display;
    zwlr_data_control_manager_v1* m_manager;
    zwlr_data_control_device_v1* m_device = nullptr;
    // The offers the compositor has made and the types each gives.
    std::map<zwlr_data_control_offer_v1*, std::vector<std::string>> m_offers;
    zwlr_data_control_offer_v1* m_selection = nullptr;
    std::vector<std::unique_ptr<Source>> m_sources;
    Source* m_current = nullptr;  // this client's source that is the selection
    int m_served = 0;             // sends served from m_current
};

}  // namespace tapwell
