// A libFuzzer entry: the target's body lives in the harness library, which the corpus replay test
// runs too. TOVIRA_FUZZ_BODY names the body (set per executable by fuzz/CMakeLists.txt).
#include "harness/fuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return tovira::fuzz::TOVIRA_FUZZ_BODY(data, size);
}
