/*
 * Checks how the camera source is chosen from the command line and an environment value. Each
 * table row holds the arguments, the environment text and the outcome expected; one parameterised
 * test body builds an argv from the row, resolves it and compares kind and path.
 */
#include <gtest/gtest.h>

#include "devices/camera_source_option.h"

using devices::CameraSourceOption;
using Kind = CameraSourceOption::Kind;

namespace {

struct OptionRow {
    const char* sentence;
    std::vector<const char*> args;
    // Null when the variable is not set, as std::getenv would return it.
    const char* env;
    Kind kind;
    const char* path;
};

class CameraSourceOptionTest : public testing::TestWithParam<OptionRow> {};

TEST_P(CameraSourceOptionTest, ResolvesArgumentsAndEnvironment) {
    const OptionRow& row = GetParam();
    // The program name fills slot 0, so the row's own arguments start at index 1, as main()
    // receives them.
    std::vector<const char*> argv{"vistrel"};
    argv.insert(argv.end(), row.args.begin(), row.args.end());
    const auto option =
        CameraSourceOption::FromCommandLine(static_cast<int>(argv.size()), argv.data(), row.env);
    EXPECT_EQ(option.kind, row.kind) << row.sentence;
    EXPECT_EQ(option.path, row.path) << row.sentence;
}

// The row that falls back to the environment also carries another flag with its value, which must
// not be mistaken for a camera source.
INSTANTIATE_TEST_SUITE_P(
    Rows, CameraSourceOptionTest,
    testing::Values(
        OptionRow{"nothing given means the real cameras", {}, nullptr, Kind::kCamera, ""},
        OptionRow{
            "pattern as a separate argument", {"--camera-source", "pattern"}, nullptr, Kind::kPattern, ""},
        OptionRow{
            "a file with an equals sign", {"--camera-source=/tmp/a.wmv"}, nullptr, Kind::kFile, "/tmp/a.wmv"},
        OptionRow{
            "the environment when no argument", {"--data-dir", "/tmp/x"}, "pattern", Kind::kPattern, ""},
        OptionRow{"the argument wins over the environment",
                  {"--camera-source", "/v.avi"},
                  "pattern",
                  Kind::kFile,
                  "/v.avi"},
        OptionRow{
            "a flag without value at the end is ignored", {"--camera-source"}, nullptr, Kind::kCamera, ""},
        OptionRow{"an empty environment value means the cameras", {}, "", Kind::kCamera, ""}));

}  // namespace
