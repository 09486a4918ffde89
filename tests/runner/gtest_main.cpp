// The main of a folder's GoogleTest program. With --file=NAME only the tests defined in the source file NAME
// run (CTest runs each file, or each group of files given as several --file options, as a test of its own); an
// explicit --gtest_filter picks single tests instead.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runner/file_option.h"

int main(int argc, char** argv) {
    const std::vector<std::string> files = vistrel_test::TakeFileOptions(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    if (!files.empty()) {
        std::string filter;
        const testing::UnitTest& all = *testing::UnitTest::GetInstance();
        for (int s = 0; s < all.total_test_suite_count(); ++s) {
            const testing::TestSuite& suite = *all.GetTestSuite(s);
            for (int t = 0; t < suite.total_test_count(); ++t) {
                const testing::TestInfo& test = *suite.GetTestInfo(t);
                if (!vistrel_test::IsSourceFileOf(test.file(), files)) continue;
                if (!filter.empty()) filter += ':';
                filter += std::string(suite.name()) + '.' + test.name();
            }
        }
        if (filter.empty()) {
            std::fprintf(stderr, "no tests are defined in %s\n", files.front().c_str());
            return 1;
        }
        // An explicit --gtest_filter names the tests to run itself.
        if (GTEST_FLAG_GET(filter) == "*") GTEST_FLAG_SET(filter, filter);
    }
    return RUN_ALL_TESTS();
}
