// Whole-file writes: through symbolic links, and the leftovers of killed saves.
#include "common/FileIo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <iostream>
#include <string>
#include <vector>

#include "helpers/FifoGuard.h"
#include "helpers/TempFolder.h"

#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

namespace tapwell {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Runs WriteFileAtomically, ReadWholeFile and RemoveStaleTemporaryFiles against real files in a
// TempFolder, and checks both the result and what the folder holds afterwards. Names gives the
// bare names of a folder's direct entries as a set, so a temporary file left behind shows up as
// one name too many, whatever order the system lists them in. Nodes supplies the kinds of file
// that are not regular ones; the refusal tests for writing and for reading both go through it and
// skip what cannot be made here.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

struct LinkCase {
    const char* name;
    bool relative;
    // False leaves a dangling link: the write has to create the file the link names, not replace
    // the link.
    bool targetExists;
};

TEST(WriteFileAtomically, AWriteGoesThroughASymbolicLinkToItsTarget) {
    for (const LinkCase c : {LinkCase{"absolute", false, true}, LinkCase{"relative", true, true},
                             LinkCase{"to a file not there yet", true, false}}) {
        TempFolder folder;
        fs::create_directory(folder / "real");
        if (c.targetExists) folder.Write("real/Settings.ini", "[FORM]\r\nLoop=no\r\n");
        // A relative link text is resolved from the folder that holds the link, not from the
        // working directory, so real/Settings.ini still names the file inside this TempFolder.
        fs::create_symlink(c.relative ? fs::path("real/Settings.ini") : folder / "real" / "Settings.ini",
                           folder / "Settings.ini");

        const WriteResult result = WriteFileAtomically(folder / "Settings.ini", "[FORM]\r\nLoop=yes\r\n");
        ASSERT_TRUE(result) << c.name << ": " << result.Message();
        EXPECT_EQ(result.file, folder / "Settings.ini") << c.name;
        // symlink_status looks at the link itself, where status would follow it. A temporary file
        // renamed over the link would leave a regular file here.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "Settings.ini"))) << c.name;
        EXPECT_EQ(folder.Read("real/Settings.ini"), "[FORM]\r\nLoop=yes\r\n") << c.name;
        // Both folders are listed, as a temporary file could be left beside the link or beside the
        // target.
        EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"Settings.ini", "real"})) << c.name;
        EXPECT_EQ(Names(folder / "real"), std::set<std::string>{"Settings.ini"}) << c.name;
    }
}

TEST(WriteFileAtomically, AChainOfLinksIsFollowedToTheEnd) {
    TempFolder folder;
    folder.Write("target.ini", "old");
    fs::create_symlink("target.ini", folder / "middle.ini");
    // Two links lie before the file, so resolving just one would replace middle.ini by a regular
    // file.
    fs::create_symlink("middle.ini", folder / "Settings.ini");
    ASSERT_TRUE(WriteFileAtomically(folder / "Settings.ini", "new"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "middle.ini")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "Settings.ini")));
    EXPECT_EQ(folder.Read("target.ini"), "new");
}

// Something at `path` that is not a regular file, as a test can make it; ""
// when it was made, else why it could not be (then the case is skipped).
struct NodeCase {
    const char* name;
    std::function<std::string(const fs::path&)> make;
    fs::file_type type;
};

// Binding a Unix socket to a path is what creates its node. An empty return means the node is
// there, any other text is the reason it is not, as NodeCase::make asks.
std::string MakeSocket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return std::strerror(errno);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    // The name needs its closing zero inside the fixed array, so one exactly as long as sun_path
    // is refused too: with 108 bytes, 107 characters fit.
    if (name.size() >= sizeof address.sun_path) {
        ::close(fd);
        return "the path is too long for a socket";
    }
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // Taken before close, which may set errno itself.
    const std::string reason = bound ? std::string() : std::strerror(errno);
    ::close(fd);  // the node stays
    return reason;
}

// Built on the first call and kept until the program ends, so the reference stays valid for the
// tests.
const std::vector<NodeCase>& Nodes() {
    static const std::vector<NodeCase> kNodes{
        {"a FIFO", [](const fs::path& p) { return test::MakeFifo(p) ? std::string() : std::strerror(errno); },
         fs::file_type::fifo},
        {"a socket", MakeSocket, fs::file_type::socket},
        // A private copy of /dev/null: making one needs root, so others skip it.
        {"a character device",
         [](const fs::path& p) {
             return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? std::string() : std::strerror(errno);
         },
         fs::file_type::character},
        {"a folder",
         [](const fs::path& p) {
             std::error_code ec;
             // The error_code form returns a failure instead of throwing it, so it can become the
             // reason for skipping.
             return fs::create_directory(p, ec) ? std::string() : ec.message();
         },
         fs::file_type::directory},
    };
    return kNodes;
}

TEST(WriteFileAtomically, ALinkToSomethingButARegularFileIsRefusedAndLeftAlone) {
    for (const NodeCase& c : Nodes()) {
        // Each type is tried twice: as device with Settings.ini linking to it, then as
        // Settings.ini itself.
        for (const bool throughLink : {true, false}) {
            TempFolder folder;
            const fs::path node = throughLink ? folder / "device" : folder / "Settings.ini";
            if (const std::string problem = c.make(node); !problem.empty()) {
                // Only this combination is skipped, and by hand: GTEST_SKIP would return from the
                // whole test and lose the remaining types.
                std::cout << "[  SKIPPED ] " << c.name << ": " << problem << "\n";
                continue;
            }
            if (throughLink) fs::create_symlink("device", folder / "Settings.ini");
            const std::string what = std::string(c.name) + (throughLink ? " behind a link" : "");

            const WriteResult result = WriteFileAtomically(folder / "Settings.ini", "[FORM]\r\nLoop=yes\r\n");
            EXPECT_FALSE(result) << what;
            EXPECT_EQ(result.file, folder / "Settings.ini") << what;
            // The last branch takes whatever is not named above it, so a further type in Nodes
            // needs its own branch here.
            const std::string kind = c.type == fs::file_type::fifo        ? "a pipe (FIFO)"
                                     : c.type == fs::file_type::socket    ? "a socket"
                                     : c.type == fs::file_type::character ? "a character device"
                                                                          : "a folder";
            EXPECT_EQ(result.Message(), "Could not write " + (folder / "Settings.ini").string() + ": " +
                                            (throughLink ? "it leads to " : "it is ") + kind +
                                            ", not a regular file; it was left as it is")
                << what;
            EXPECT_EQ(fs::symlink_status(node).type(), c.type) << what;
            if (throughLink) {
                EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "Settings.ini"))) << what;
            }
            const std::set<std::string> expected =
                throughLink ? std::set<std::string>{"Settings.ini", "device"} : std::set<std::string>{"Settings.ini"};
            EXPECT_EQ(Names(folder.Path()), expected) << what;  // no temporary file left either
        }
    }
}

TEST(ReadWholeFile, AnythingButARegularFileIsFailedWithoutWaitingOrReading) {
    for (const NodeCase& c : Nodes()) {
        TempFolder folder;
        const fs::path node = folder / "Settings.ini";
        if (const std::string problem = c.make(node); !problem.empty()) {
            std::cout << "[  SKIPPED ] " << c.name << ": " << problem << "\n";
            continue;
        }
        fs::create_symlink("Settings.ini", folder / "link.ini");
        for (const fs::path& path : {node, folder / "link.ini"}) {
            // Made anew for each path, so the checks cannot pass on what the previous read left.
            ReadResult read;
            // A FIFO without a writer would hold a plain open for ever.
            EXPECT_TRUE(test::ReturnsWithoutAWriter(node, [&] { read = ReadWholeFile(path); })) << c.name;
            EXPECT_EQ(read.status, ReadResult::Status::Failed) << c.name;
            EXPECT_NE(read.reason.find("not a regular file"), std::string::npos) << c.name << ": " << read.reason;
            EXPECT_TRUE(read.bytes.empty()) << c.name;
        }
        EXPECT_EQ(fs::symlink_status(node).type(), c.type) << c.name;
    }
}

TEST(RemoveStaleTemporaryFiles, OnlyOldTemporaryFilesOfThatFileGo) {
    TempFolder folder;
    // Five minutes, against the limit of 60 seconds passed below: old enough to go by age, so only
    // the name can save a file.
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    const char* stale[] = {"Settings.ini.tmp-0123456789abcdef", "Settings.ini.tmp-fedcba9876543210"};
    const char* kept[] = {
        "Settings.ini",                       // the file itself
        "Settings.ini.tmp-0123456789abcde",   // one digit short
        "Settings.ini.tmp-0123456789ABCDEF",  // not a name the writer gives
        "Settings.ini.tmp-0123456789abcdef.txt",
        "Other.ini.tmp-0123456789abcdef",  // another file's
        "Settings.ini.bak",
    };
    for (const char* name : stale) folder.Write(name, "partial");
    for (const char* name : kept) folder.Write(name, "keep");
    // Ages everything in the folder, the kept files too, so that they survive by name and not by
    // age. It must come before the next write, or the save going on would be aged as well and
    // removed.
    for (const auto& entry : fs::directory_iterator(folder.Path())) fs::last_write_time(entry.path(), old);
    folder.Write("Settings.ini.tmp-00000000000000aa", "being written now");  // a save going on

    RemoveStaleTemporaryFiles(folder / "Settings.ini", std::chrono::seconds(60));

    std::set<std::string> expected(std::begin(kept), std::end(kept));
    expected.insert("Settings.ini.tmp-00000000000000aa");
    EXPECT_EQ(Names(folder.Path()), expected);
}

}  // namespace
}  // namespace tapwell
