// How a folder's test program picks the file CTest asked for.
#include "runner/file_option.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(TestFileOption, TakesTheOptionOutOfTheArguments) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> files;
        std::vector<std::string> rest;
    };
    const std::vector<Case> cases = {
        {{"prog"}, {}, {"prog"}},
        {{"prog", "--file=test_a.cpp"}, {"test_a.cpp"}, {"prog"}},
        {{"prog", "--gtest_filter=A.*", "--file=test_b.cpp", "-v2"}, {"test_b.cpp"}, {"prog", "--gtest_filter=A.*", "-v2"}},
        // A test made of several files names each of them.
        {{"prog", "--file=test_a.cpp", "--file=test_b.cpp"}, {"test_a.cpp", "test_b.cpp"}, {"prog"}},
        // The program's own name is never taken, whatever it is.
        {{"--file=x", "--file=y.cpp"}, {"y.cpp"}, {"--file=x"}},
    };
    for (const Case& c : cases) {
        // The call needs writable char pointers, so each case gets its own copy. The strings must
        // stay in place and alive while argv points into them.
        std::vector<std::string> storage = c.args;
        std::vector<char*> argv;
        for (std::string& arg : storage) argv.push_back(arg.data());
        // The call writes a null at argv[argc] even when it removes nothing: for {"prog"} that is
        // index 1, which exists only because of this extra slot.
        argv.push_back(nullptr);
        int argc = static_cast<int>(c.args.size());
        EXPECT_EQ(vistrel_test::TakeFileOptions(argc, argv.data()), c.files);
        // argc now holds the reduced count: in the third case 4 becomes 3, and "-v2" has moved
        // from index 3 to index 2.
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
    // The "xtest" row ends in the name but has no '/' before it. The "cpp" row is shorter than the
    // name, so the length check must reject it before the sizes are subtracted.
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
    // The match is the second entry, so the search has to go on after a first miss.
    const std::vector<std::string> group = {"test_a.cpp", "test_b.cpp"};
    EXPECT_TRUE(vistrel_test::IsSourceFileOf("/t/test_b.cpp", group));
    EXPECT_FALSE(vistrel_test::IsSourceFileOf("/t/test_c.cpp", group));
}

}  // namespace
