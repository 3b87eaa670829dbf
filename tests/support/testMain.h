#pragma once
// Several QtTest classes in one test program: each adds itself under its CTest name, and the
// program's main runs the one named on its command line. Linking one program per test folder
// instead of one per class keeps the test build short.
#include <QTest>

namespace tovira::test {

// Runs one test class as its own program would: its application, its object, QtTest's arguments.
using TestRun = int (*)(int argc, char **argv);

// Adds a test class under `name`; true, so that a namespace-scope constant can hold the answer.
bool addTest(const char *name, TestRun run);

} // namespace tovira::test

// As QTEST_MAIN_WRAPPER, with the body in a run function instead of main(); tovira_add_test() gives
// TOVIRA_TEST_NAME.
#define TOVIRA_TEST_RUN(TestObject, ...)                                                                     \
    namespace {                                                                                              \
    int runTest(int argc, char **argv) {                                                                     \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                   \
        __VA_ARGS__                                                                                          \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }                                                                                                        \
    [[maybe_unused]] const bool testAdded = tovira::test::addTest(TOVIRA_TEST_NAME, &runTest);               \
    }

// The application QTEST_MAIN makes for this file's libraries (a QGuiApplication when it links Qt Gui).
#define TOVIRA_TEST_MAIN(TestObject) TOVIRA_TEST_RUN(TestObject, QTEST_MAIN_SETUP())
// A QCoreApplication, as QTEST_GUILESS_MAIN.
#define TOVIRA_TEST_GUILESS_MAIN(TestObject) TOVIRA_TEST_RUN(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
