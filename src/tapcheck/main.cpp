// tapcheck: checks the runtime that Tapwell needs, then starts Tapwell.
#include <cstdio>

int main() {
    std::puts("tapcheck: not available in this build yet.");
    return 1;
}
