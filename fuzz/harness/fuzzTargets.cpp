/*
 * Lists the fuzz bodies by name in one constant table; the table is static, so the span handed out
 * stays valid for the whole process.
 */
#include "harness/fuzzTargets.h"

namespace tovira::fuzz {

std::span<const Target> targets() {
    static constexpr Target all[] = {
        {"envelope", fuzzEnvelope},
        {"account", fuzzAccount},
        {"catalogue", fuzzCatalogue},
        {"check", fuzzCheck},
        {"sales", fuzzSales},
        {"shift", fuzzShift},
        {"terminalFrames", fuzzTerminalFrames},
        {"bridge", fuzzBridge},
        {"hostChannel", fuzzHostChannel},
        {"hostResult", fuzzHostResult},
    };
    return all;
}

} // namespace tovira::fuzz
