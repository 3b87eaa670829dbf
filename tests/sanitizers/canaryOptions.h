#pragma once
// What every canary checks first: without the job's suppressions in force a canary proves nothing,
// so it then does nothing and fails.
#include <cstdio>
#include <cstdlib>
#include <cstring>

inline bool suppressionsInForce() {
    const char *options = std::getenv("LSAN_OPTIONS");
    if (!options || !std::strstr(options, "suppressions=")) {
        std::printf("LSAN_OPTIONS names no suppressions file; nothing tried\n");
        return false;
    }
    std::printf("LSAN_OPTIONS: %s\n", options);
    return true;
}
