/*
 * Reads and sets a seat's clipboard through the data-control protocol, which needs no focused
 * window. Offers gather in m_offers until a selection event picks one, and Read fetches its types
 * through pipes. Set publishes a source that stays in m_sources until the compositor cancels it,
 * as its bytes are handed over only when a program asks. Send does that, and runs only while the
 * display is dispatched, as in the roundtrips of Read and Set or in AwaitServed.
 */
#include "platform/wayland/SeatClipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "wlr-data-control-unstable-v1-client-protocol.h"

namespace tapwell {

namespace {

// How long the selection's owner has to hand over one type of its data.
constexpr std::chrono::milliseconds kReadTimeout{500};
// The types programs ask text for.
constexpr const char* kTextTypes[] = {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "STRING", "TEXT"};

// Writes to a reader that may have gone: the SIGPIPE that raises is held
// back and taken, so that it does not end the program.
void WriteAll(int fd, const std::string& data) {
    // The mask is per thread, and a broken pipe raises the signal in the writing thread, so other
    // threads need no change.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    std::size_t written = 0;
    bool broken = false;
    while (written < data.size()) {
        const ssize_t n = write(fd, data.data() + written, data.size() - written);
        if (n <= 0) {
            broken = n < 0 && errno == EPIPE;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    if (broken) {
        // The zero timeout takes the pending signal without waiting. This must come before the old
        // mask returns, or the signal would be delivered then.
        const timespec now{};
        sigtimedwait(&pipeSignal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

struct SeatClipboard::Listeners {
    static SeatClipboard& Self(void* data) { return *static_cast<SeatClipboard*>(data); }

    static void DataOffer(void* data, zwlr_data_control_device_v1* /*device*/, zwlr_data_control_offer_v1* offer) {
        // The entry starts without types; the Offer events that follow fill it, so the listener
        // must be added before this handler returns.
        Self(data).m_offers[offer];
        zwlr_data_control_offer_v1_add_listener(offer, &kOfferListener, data);
    }
    static void Selection(void* data, zwlr_data_control_device_v1* /*device*/, zwlr_data_control_offer_v1* offer) {
        SeatClipboard& self = Self(data);
        // Every offer but the new selection is over.
        for (auto it = self.m_offers.begin(); it != self.m_offers.end();) {
            // A null offer means an empty clipboard: it matches no entry, so all are destroyed and
            // m_selection ends null.
            if (it->first == offer) {
                ++it;
                continue;
            }
            zwlr_data_control_offer_v1_destroy(it->first);
            it = self.m_offers.erase(it);
        }
        self.m_selection = offer;
    }
    static void Finished(void* data, zwlr_data_control_device_v1* /*device*/) {
        SeatClipboard& self = Self(data);
        zwlr_data_control_device_v1_destroy(self.m_device);
        self.m_device = nullptr;
    }
    static void Offer(void* data, zwlr_data_control_offer_v1* offer, const char* mimeType) {
        Self(data).m_offers[offer].emplace_back(mimeType);
    }

    static void Send(void* data, zwlr_data_control_source_v1* /*source*/, const char* mimeType, std::int32_t fd) {
        Source& source = *static_cast<Source*>(data);
        for (const auto& [type, bytes] : source.contents) {
            if (type == mimeType) {
                WriteAll(fd, bytes);
                break;
            }
        }
        // Closing tells the reader that the data has ended; a type not in the contents gives it an
        // empty transfer. A source that Set has replaced still answers, but is not counted.
        close(fd);
        if (source.owner->m_current == &source) ++source.owner->m_served;
    }
    static void Cancelled(void* data, zwlr_data_control_source_v1* source) {
        static_cast<Source*>(data)->owner->DropSource(source);
    }

    static const zwlr_data_control_offer_v1_listener kOfferListener;
};

const zwlr_data_control_offer_v1_listener SeatClipboard::Listeners::kOfferListener = {SeatClipboard::Listeners::Offer};

namespace {

const zwlr_data_control_device_v1_listener kDeviceListener = {
    SeatClipboard::Listeners::DataOffer, SeatClipboard::Listeners::Selection, SeatClipboard::Listeners::Finished};
const zwlr_data_control_source_v1_listener kSourceListener = {SeatClipboard::Listeners::Send,
                                                              SeatClipboard::Listeners::Cancelled};

}  // namespace

SeatClipboard::SeatClipboard(wl_display* display, zwlr_data_control_manager_v1* manager, wl_seat* seat)
    : m_display(display), m_manager(manager) {
    m_device = zwlr_data_control_manager_v1_get_data_device(m_manager, seat);
    zwlr_data_control_device_v1_add_listener(m_device, &kDeviceListener, this);
}

SeatClipboard::~SeatClipboard() {
    for (auto& [offer, types] : m_offers) zwlr_data_control_offer_v1_destroy(offer);
    for (auto& source : m_sources) zwlr_data_control_source_v1_destroy(source->source);
    if (m_device) zwlr_data_control_device_v1_destroy(m_device);
    // The manager is taken over from the caller and destroyed last, while the display is only
    // borrowed.
    zwlr_data_control_manager_v1_destroy(m_manager);
}

void SeatClipboard::DropSource(zwlr_data_control_source_v1* source) {
    auto it = std::find_if(m_sources.begin(), m_sources.end(), [source](const auto& s) { return s->source == source; });
    if (it == m_sources.end()) return;
    // After a later Set, m_current already points to the new source, so the cancel of the old one
    // must leave it alone.
    if (m_current == it->get()) m_current = nullptr;
    zwlr_data_control_source_v1_destroy(source);
    m_sources.erase(it);
}

SeatClipboard::Contents SeatClipboard::Read() {
    // Handles the selection events already on their way, so that the choice below rests on the
    // latest state.
    wl_display_roundtrip(m_display);
    if (m_current) return m_current->contents;  // this client's own: no asking itself
    Contents contents;
    if (!m_selection) return contents;
    const std::vector<std::string> types = m_offers[m_selection];
    for (const std::string& type : types) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) continue;
        zwlr_data_control_offer_v1_receive(m_selection, type.c_str(), fds[1]);
        // While this end stays open here, the read below can't see the end of the data. libwayland
        // holds a duplicate for the request.
        close(fds[1]);
        wl_display_flush(m_display);
        std::string bytes;
        bool whole = false;
        // Each type has its own 500 ms: three types whose owner stays silent cost 1.5 s. A type
        // cut short is left out whole.
        const auto deadline = std::chrono::steady_clock::now() + kReadTimeout;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd fd{fds[0], POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
            char buffer[4096];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n < 0) break;
            if (n == 0) {
                whole = true;
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        close(fds[0]);
        if (whole) contents.emplace_back(type, std::move(bytes));
    }
    return contents;
}

bool SeatClipboard::Set(Contents contents) {
    if (!m_device) return false;
    // Reset before the roundtrip, during which Send may already count a request.
    m_served = 0;
    if (contents.empty()) {
        m_current = nullptr;
        zwlr_data_control_device_v1_set_selection(m_device, nullptr);
        return wl_display_roundtrip(m_display) >= 0;
    }
    auto source = std::make_unique<Source>();
    source->owner = this;
    source->contents = std::move(contents);
    source->source = zwlr_data_control_manager_v1_create_data_source(m_manager);
    zwlr_data_control_source_v1_add_listener(source->source, &kSourceListener, source.get());
    // The types must be offered before set_selection, as the protocol forbids adding them
    // afterwards.
    for (const auto& [type, bytes] : source->contents) zwlr_data_control_source_v1_offer(source->source, type.c_str());
    zwlr_data_control_device_v1_set_selection(m_device, source->source);
    // Both steps must precede the roundtrip, which can dispatch Send or Cancelled for this source.
    // The one it replaces stays in m_sources until its own Cancelled.
    m_current = source.get();
    m_sources.push_back(std::move(source));
    return wl_display_roundtrip(m_display) >= 0;
}

bool SeatClipboard::SetText(const std::string& text) {
    Contents contents;
    // Send matches type names exactly, so the text is stored under each name a program may ask
    // for.
    for (const char* type : kTextTypes) contents.emplace_back(type, text);
    return Set(std::move(contents));
}

bool SeatClipboard::AwaitServed(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (m_served == 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        wl_display_flush(m_display);
        // Nonzero means events are already queued and must be dispatched first. After a zero,
        // either read_events or cancel_read has to follow, as below.
        if (wl_display_prepare_read(m_display) != 0) {
            wl_display_dispatch_pending(m_display);
            continue;
        }
        pollfd fd{wl_display_get_fd(m_display), POLLIN, 0};
        // Waits at most 50 ms a turn: with 120 ms left and no events, the waits are about 50, 50
        // and 20.
        if (poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 50))) > 0) {
            wl_display_read_events(m_display);
        } else {
            wl_display_cancel_read(m_display);
        }
        wl_display_dispatch_pending(m_display);
    }
    return true;
}

}  // namespace tapwell
