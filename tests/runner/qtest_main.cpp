// The main of a folder's Qt Test program: runs the test class of the file named by --file=NAME (every class,
// one after the other, without it). The other arguments are Qt Test's own (-functions, a function's name).
#include "runner/qtest_main.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>

#include "runner/file_option.h"

namespace vistrel_test {
namespace {

struct QtTest {
    const char* file;
    bool gui;
    InitQtTest init;
    RunQtTest run;
};

std::vector<QtTest>& QtTests() {
    static std::vector<QtTest> tests;
    return tests;
}

}  // namespace

bool RegisterQtTest(const char* file, bool gui, InitQtTest init, RunQtTest run) {
    QtTests().push_back({file, gui, init, run});
    return true;
}

}  // namespace vistrel_test

int main(int argc, char** argv) {
    const std::vector<std::string> files = vistrel_test::TakeFileOptions(argc, argv);
    std::vector<const vistrel_test::QtTest*> chosen;
    for (const vistrel_test::QtTest& test : vistrel_test::QtTests()) {
        if (files.empty() || vistrel_test::IsSourceFileOf(test.file, files)) chosen.push_back(&test);
    }
    if (chosen.empty()) {
        std::fprintf(stderr, "no Qt test class is defined in %s\n", files.empty() ? "this program" : files.front().c_str());
        return 1;
    }
    bool gui = false;
    for (const vistrel_test::QtTest* test : chosen) {
        test->init();
        gui = gui || test->gui;
    }
    std::unique_ptr<QCoreApplication> app;
    if (gui) {
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    app->setAttribute(Qt::AA_Use96Dpi, true);
    int failures = 0;
    for (const vistrel_test::QtTest* test : chosen) failures += test->run(argc, argv);
    return failures;
}
