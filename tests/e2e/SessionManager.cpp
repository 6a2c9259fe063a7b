// A session manager of the smallest kind, for the end-to-end tests: it
// listens for X session management clients and registers them; on SIGUSR1
// it asks them to save themselves for the end of the session (a logout,
// without interaction) and waits for the answer. Prints
// "SESSION_MANAGER=<address>" first, then "registered" for a client, then
// "done success" or "done failure", one line each, and ends.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

volatile std::sig_atomic_t g_logout = 0;
SmsConn g_client = nullptr;
bool g_asked = false;
bool g_done = false;
bool g_success = false;

Status RegisterClient(SmsConn connection, SmPointer /*data*/, char* previousId) {
    std::free(previousId);
    char* id = SmsGenerateClientID(connection);
    SmsRegisterClientReply(connection, id);
    std::free(id);
    g_client = connection;
    std::puts("registered");
    std::fflush(stdout);
    return 1;
}

void SaveYourselfDone(SmsConn /*connection*/, SmPointer /*data*/, Bool success) {
    g_done = true;
    g_success = success != 0;
}

void Ignore(SmsConn, SmPointer) {}
void IgnoreProperties(SmsConn, SmPointer, int count, SmProp** properties) {
    for (int i = 0; i < count; ++i) SmFreeProperty(properties[i]);
    std::free(properties);
}
void IgnoreNames(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i) std::free(names[i]);
    std::free(names);
}
void IgnoreRequest(SmsConn, SmPointer, int) {}
void IgnoreSaveRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void IgnoreClose(SmsConn connection, SmPointer, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    SmsCleanUp(connection);
}

Status NewClient(SmsConn /*connection*/, SmPointer /*data*/, unsigned long* mask, SmsCallbacks* callbacks,
                 char** /*failure*/) {
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    callbacks->register_client.callback = RegisterClient;
    callbacks->interact_request.callback = IgnoreRequest;
    callbacks->interact_done.callback = [](SmsConn, SmPointer, Bool) {};
    callbacks->save_yourself_request.callback = IgnoreSaveRequest;
    callbacks->save_yourself_phase2_request.callback = Ignore;
    callbacks->save_yourself_done.callback = SaveYourselfDone;
    callbacks->close_connection.callback = IgnoreClose;
    callbacks->set_properties.callback = IgnoreProperties;
    callbacks->delete_properties.callback = IgnoreNames;
    callbacks->get_properties.callback = Ignore;
    return 1;
}

// Anyone on this machine may connect: the test's own clients.
Bool AnyHost(char* /*host*/) { return True; }

}  // namespace

int main() {
    std::signal(SIGUSR1, [](int) { g_logout = 1; });
    char error[256] = "";
    if (!SmsInitialize("tapwell-test-sm", "1.0", NewClient, nullptr, AnyHost, sizeof error, error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    for (int i = 0; i < count; ++i) IceSetHostBasedAuthProc(listeners[i], AnyHost);
    char* address = IceComposeNetworkIdList(count, listeners);
    std::printf("SESSION_MANAGER=%s\n", address);
    std::fflush(stdout);
    std::free(address);

    constexpr int kMaxConnections = 8;
    IceConn connections[kMaxConnections] = {};
    int connected = 0;
    const std::time_t giveUp = std::time(nullptr) + 60;
    while (!g_done && std::time(nullptr) < giveUp) {
        pollfd fds[32];
        int n = 0;
        for (int i = 0; i < count && n < 16; ++i) fds[n++] = {IceGetListenConnectionNumber(listeners[i]), POLLIN, 0};
        const int listening = n;
        for (int i = 0; i < connected; ++i) fds[n++] = {IceConnectionNumber(connections[i]), POLLIN, 0};
        if (g_logout && g_client && !g_asked) {
            // A logout: save, shutting down, no interaction.
            g_asked = true;
            SmsSaveYourself(g_client, SmSaveBoth, True, SmInteractStyleNone, False);
        }
        if (poll(fds, static_cast<nfds_t>(n), 100) <= 0) continue;
        for (int i = 0; i < listening; ++i) {
            if ((fds[i].revents & POLLIN) == 0 || connected == kMaxConnections) continue;
            IceAcceptStatus status = IceAcceptSuccess;
            IceConn connection = IceAcceptConnection(listeners[i], &status);
            if (!connection) continue;
            // The connection's setup: processed until it is accepted or rejected.
            IceConnectStatus state = IceConnectPending;
            while ((state = IceConnectionStatus(connection)) == IceConnectPending) {
                if (IceProcessMessages(connection, nullptr, nullptr) == IceProcessMessagesIOError) break;
            }
            if (state == IceConnectAccepted) {
                connections[connected++] = connection;
            } else {
                IceCloseConnection(connection);
            }
        }
        for (int i = 0; i < connected; ++i) {
            if ((fds[listening + i].revents & (POLLIN | POLLHUP)) != 0) {
                IceProcessMessages(connections[i], nullptr, nullptr);
            }
        }
    }
    std::printf("done %s\n", g_done ? (g_success ? "success" : "failure") : "never");
    std::fflush(stdout);
    // The client ends when the session does: its connection goes.
    IceFreeListenObjs(count, listeners);
    return g_done ? 0 : 1;
}
