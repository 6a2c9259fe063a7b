// tapcheck: checks the runtime that Tapwell needs, then starts Tapwell.
#include <cstdio>
#include <cstdlib>

#include "tapcheck/CheckerSystem.h"
#include "tapcheck/RuntimeCheck.h"

int main() {
    auto system = tapwell::CreateCheckerSystem();
    const std::string address =
        tapwell::DownloadAddress(tapwell::DownloadHost(std::getenv(tapwell::kDownloadHostVariable)));
    return tapwell::RunCheck(*system, stdout, address);
}
