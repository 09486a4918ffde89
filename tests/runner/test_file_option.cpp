// How a folder's test program picks the file CTest asked for.
#include "runner/file_option.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(TestFileOption, TakesTheOptionOutOfTheArguments) {
    struct Case {
        std::vector<std::string> args;
        std::string file;
        std::vector<std::string> rest;
    };
    const std::vector<Case> cases = {
        {{"prog"}, "", {"prog"}},
        {{"prog", "--file=test_a.cpp"}, "test_a.cpp", {"prog"}},
        {{"prog", "--gtest_filter=A.*", "--file=test_b.cpp", "-v2"}, "test_b.cpp", {"prog", "--gtest_filter=A.*", "-v2"}},
        // The program's own name is never taken, whatever it is.
        {{"--file=x", "--file=y.cpp"}, "y.cpp", {"--file=x"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> storage = c.args;
        std::vector<char*> argv;
        for (std::string& arg : storage) argv.push_back(arg.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(c.args.size());
        EXPECT_EQ(vistrel_test::TakeFileOption(argc, argv.data()), c.file);
        std::vector<std::string> rest(argv.begin(), argv.begin() + argc);
        EXPECT_EQ(rest, c.rest);
        EXPECT_EQ(argv[argc], nullptr);
    }
}

TEST(TestFileOption, MatchesWholeFileNamesOnly) {
    struct Case {
        const char* path;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"/work/tests/storage/test_cp932.cpp", "test_cp932.cpp", true},
        {"../../tests/storage/test_cp932.cpp", "test_cp932.cpp", true},
        {"test_cp932.cpp", "test_cp932.cpp", true},
        {"/work/tests/storage/xtest_cp932.cpp", "test_cp932.cpp", false},
        {"/work/tests/storage/test_cp932.cpp.orig", "test_cp932.cpp", false},
        {"/work/tests/storage/test_cp932.cpp", "", false},
        {"cpp", "test_cp932.cpp", false},
    };
    for (const Case& c : cases) EXPECT_EQ(vistrel_test::IsSourceFile(c.path, c.name), c.matches) << c.path;
}

}  // namespace
