#pragma once

// The version as plain numbers, for C++ and for the Windows resource compiler alike.
#define TAPWELL_VERSION_MAJOR 1
#define TAPWELL_VERSION_MINOR 2
#define TAPWELL_VERSION_REVISION 99
