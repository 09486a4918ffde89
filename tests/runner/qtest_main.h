#pragma once
// Every Qt Test class of a tests/ folder is linked into that folder's one test program. A class registers
// itself with VISTREL_QTEST_MAIN (a QApplication) or VISTREL_QTEST_GUILESS_MAIN (a QCoreApplication) in
// place of Qt's QTEST_MAIN, and the program runs the class of the file named by --file=NAME, which is how
// CTest runs each one as a test of its own.
#include <QtTest/QTest>

namespace vistrel_test {

using RunQtTest = int (*)(int argc, char** argv);
using InitQtTest = void (*)();

// Records the class of `file` (its __FILE__): `init` runs before the application object exists (the class's
// initMain, as Qt's own main calls it), `run` runs the class. Called by the macros below before main.
bool RegisterQtTest(const char* file, bool gui, InitQtTest init, RunQtTest run);

}  // namespace vistrel_test

#define VISTREL_QTEST_MAIN_IMPL(TestObject, gui)                                                 \
    namespace {                                                                                  \
    int RunQtTestOf##TestObject(int argc, char** argv) {                                         \
        TestObject tc;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                               \
        return QTest::qExec(&tc, argc, argv);                                                    \
    }                                                                                            \
    void InitQtTestOf##TestObject() { QTest::Internal::callInitMain<TestObject>(); }             \
    const bool registered##TestObject = vistrel_test::RegisterQtTest(                            \
        __FILE__, gui, &InitQtTestOf##TestObject, &RunQtTestOf##TestObject);                     \
    }

#define VISTREL_QTEST_MAIN(TestObject) VISTREL_QTEST_MAIN_IMPL(TestObject, true)
#define VISTREL_QTEST_GUILESS_MAIN(TestObject) VISTREL_QTEST_MAIN_IMPL(TestObject, false)
