#pragma once
#include <cstdint>

// Counts the heap in use by the whole process (malloc and everything built on it, Qt's texts
// included) while switched on, and the highest point it reached. The benchmark binary replaces
// malloc and friends for this; the rest of the program is unaffected.
namespace tovira::bench {

struct HeapFigures {
    std::int64_t inUse = 0; // bytes allocated and not freed since start()
    std::int64_t peak = 0;  // the highest inUse since start()
};

class HeapCounter {
public:
    static void start();
    static HeapFigures stop();
    static HeapFigures now();
};

} // namespace tovira::bench
