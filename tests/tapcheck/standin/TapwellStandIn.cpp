// Stands in for tapwell when tapcheck starts it: an ELF program that writes
// how it was started (its argv[0], the number of arguments and its current
// folder) to "started" beside itself, and ends. Asked --backend, it answers
// with a session and a backend line, a control character among them, as
// tapwell --backend would, and leaves no mark.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--backend") {
        std::fputs("session: X11 (DISPLAY=:5\x1b), desktop stand-in\ninput: x11\n", stdout);
        return 0;
    }
    const std::string self = argv[0];
    const std::string::size_type slash = self.rfind('/');
    const std::string mark = (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/started";
    char folder[PATH_MAX] = {};
    if (::getcwd(folder, sizeof folder) == nullptr) folder[0] = '\0';
    const std::string line = self + "|" + std::to_string(argc) + "|" + folder + "\n";
    // Written whole under another name, then renamed, so a reader never sees half of it.
    const std::string part = mark + ".part";
    std::FILE* out = std::fopen(part.c_str(), "w");
    if (out == nullptr) return 1;
    std::fputs(line.c_str(), out);
    std::fclose(out);
    return std::rename(part.c_str(), mark.c_str()) == 0 ? 0 : 1;
}
