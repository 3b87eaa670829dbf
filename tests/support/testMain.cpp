#include "support/testMain.h"

#include <QCoreApplication>
#include <cstdio>
#include <map>
#include <string>

namespace tovira::test {

namespace {

std::map<std::string, TestRun> &tests() {
    static std::map<std::string, TestRun> added;
    return added;
}

int usage(const char *program) {
    std::fprintf(stderr, "usage: %s TEST [QtTest options]\ntests:\n", program);
    for (const auto &[name, run] : tests())
        std::fprintf(stderr, "  %s\n", name.c_str());
    return 2;
}

} // namespace

bool addTest(const char *name, TestRun run) {
    tests().emplace(name, run);
    return true;
}

} // namespace tovira::test

// Runs the test named first; what follows goes to QtTest, as to a program of that test alone. The
// application takes the test's name, so that what it keeps under its name stays its own.
int main(int argc, char **argv) {
    const auto &tests = tovira::test::tests();
    const auto test = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (test == tests.end())
        return tovira::test::usage(argv[0]);
    QCoreApplication::setApplicationName(QString::fromLocal8Bit(argv[1]));
    argv[1] = argv[0];
    return test->second(argc - 1, argv + 1);
}
