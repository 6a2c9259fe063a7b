// Tapwell.exe for the checker's tests: records that it was started, and where.
#include <windows.h>

#include <cstdio>

int main() {
    char folder[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, folder);
    if (std::FILE* mark = std::fopen("started.txt", "wb")) {
        std::fprintf(mark, "%s\n", folder);
        std::fclose(mark);
    }
    return 0;
}
