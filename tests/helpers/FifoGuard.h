#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>
#include <utility>

namespace tapwell::test {

// A FIFO at `path`; false when the file system cannot hold one.
inline bool MakeFifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// Runs `work` on a thread of its own and tells whether it came back by itself.
// Opening a FIFO for reading waits for a writer for ever, so code that does
// would hang the test: after a generous limit the FIFO is opened for writing
// from here, which lets that open return, and the test fails instead of hanging.
template <class Work>
bool ReturnsWithoutAWriter(const std::filesystem::path& fifo, Work&& work) {
    std::future<void> done = std::async(std::launch::async, std::forward<Work>(work));
    if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready) {
        done.get();
        return true;
    }
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
            if (done.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready) break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    done.get();
    return false;
}

}  // namespace tapwell::test
