/*
 * Checks how capture files are named, read back and located. A path is built from a save folder,
 * an ID and a time, and the parsing tests take such names apart again by character position, in a
 * current layout with eight ID digits and a legacy one with six. The table-driven suites pair a
 * row struct with one parameterised body, and the row's name becomes the test's name. The folder
 * tests work in a TempFolder and look at both the settings and the folders on disk. The clock test
 * changes the process-wide TZ variable and puts it back.
 */
#include "storage/capture_names.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include <gtest/gtest.h>

#include "storage/settings.h"
#include "temp_folder.h"

namespace {

const storage::CaptureTime kJune15{2024, 6, 15, 10, 30, 45};

TEST(CaptureNames, StillOfPatient1234) {
    // The name is the ID padded to eight digits followed by the date and time, 00001234 +
    // 20240615103045, which makes 26 characters with the extension. With the year folder and its
    // slash the relative path has 31 characters, the length that tells a current name from a
    // legacy one.
    const std::string path = storage::StillPath("/s/gazou/", 1234, kJune15);
    EXPECT_EQ(path, "/s/gazou/2024/0000123420240615103045.jpg");
    EXPECT_EQ(storage::RelativePathOf(path), "2024/0000123420240615103045.jpg");
    EXPECT_FALSE(storage::IsTemporaryName(path));
}

TEST(CaptureNames, LiveRecordingCarriesYearPlus100AndIsTemporary) {
    // The mark of a live recording is 100 added to the year inside the name, 2024 becoming 2124,
    // while the folder keeps the real year.
    const std::string path = storage::RecordingPath("/s/gazou/", 1234, kJune15);
    EXPECT_EQ(path, "/s/gazou/2024/0000123421240615103045.wmv");
    // The last 26 characters are the bare file name. Index 9 is the second digit of the year,
    // after eight ID digits and the leading 2, and lies 26 - 9 = 17 characters from the end.
    // Because the mark is found from the end, the full path, the relative path and the bare name
    // give the same answer.
    const std::string name = path.substr(path.size() - 26);
    EXPECT_EQ(name[9], '1');
    EXPECT_TRUE(storage::IsTemporaryName(path));
    EXPECT_TRUE(storage::IsTemporaryName(name));
    EXPECT_TRUE(storage::IsTemporaryName(storage::RelativePathOf(path)));
}

TEST(CaptureNames, ReferenceCategoryIdFillsTheEightDigitField) {
    // 99000000 already fills eight digits, so no zero is added to it, while the date and time
    // parts are padded to two digits: 1, 2, 3, 4, 5 becomes 0102030405.
    EXPECT_EQ(storage::StillPath("/s/", 99000000, {2025, 1, 2, 3, 4, 5}),
              "/s/2025/9900000020250102030405.jpg");
}

TEST(CaptureNames, RelativePathOfShortPathIsTheWholePath) {
    EXPECT_EQ(storage::RelativePathOf("a/b.jpg"), "a/b.jpg");
    EXPECT_EQ(storage::RelativePathOf(""), "");
}

struct IdCase {
    const char* name;
    std::string relativePath;
    // -1 stands for an ID that cannot be read from the path.
    int id;
    // Follows from the length alone, 30 characters or fewer, so even the empty path counts as
    // legacy.
    bool legacy;
};

class IdOfRelativePath : public testing::TestWithParam<IdCase> {};

TEST_P(IdOfRelativePath, ReadsTheDigitsAfterTheYearFolder) {
    EXPECT_EQ(storage::IdOfRelativePath(GetParam().relativePath), GetParam().id);
    EXPECT_EQ(storage::IsLegacyRelativePath(GetParam().relativePath), GetParam().legacy);
}

// The length decides how many digits are read after the folder and its slash: eight at 31
// characters, six below that. The 30-character row therefore yields 123456 although 21 digits
// follow the slash. A letter among the ID digits gives -1, not the number read up to it.
INSTANTIATE_TEST_SUITE_P(
    Paths, IdOfRelativePath,
    testing::Values(IdCase{"current_name", "2024/0000123420240615103045.jpg", 1234, false},
                    IdCase{"legacy_six_digit_name", "2023/12345620230101080000.jpg", 123456, true},
                    IdCase{"reference_category", "2024/9900000020240615103045.jpg", 99000000, false},
                    IdCase{"letters_in_the_id", "2024/00001x3420240615103045.jpg", -1, false},
                    IdCase{"year_folder_only", "2024/", -1, true}, IdCase{"empty", "", -1, true},
                    IdCase{"exactly_thirty_characters_is_legacy", "2024/123456789012345678901.jpg", 123456,
                           true}),
    [](const testing::TestParamInfo<IdCase>& row) { return std::string(row.param.name); });

struct TemporaryCase {
    const char* name;
    std::string text;
    bool temporary;
};

class IsTemporaryName : public testing::TestWithParam<TemporaryCase> {};

TEST_P(IsTemporaryName, LooksSeventeenCharactersFromTheEnd) {
    EXPECT_EQ(storage::IsTemporaryName(GetParam().text), GetParam().temporary);
}

// A legacy name is two characters shorter at the front, so counting from the end finds the same
// year digit in both layouts: index 9 of 26, or index 7 of 24. With 17 characters the position is
// index 0, and with 16 there is no such character, so the answer is false.
INSTANTIATE_TEST_SUITE_P(
    Names, IsTemporaryName,
    testing::Values(TemporaryCase{"still", "2024/0000123420240615103045.jpg", false},
                    TemporaryCase{"recording_relative_path", "2024/0000123421240615103045.wmv", true},
                    TemporaryCase{"legacy_recording", "2023/12345621230101080000.wmv", true},
                    TemporaryCase{"legacy_still", "12345620230101080000.jpg", false},
                    TemporaryCase{"sixteen_characters_are_too_short", "1234567890123456", false},
                    TemporaryCase{"seventeen_characters_starting_with_one", "1xxxxxxxxxxxxxxxx", true},
                    TemporaryCase{"empty", "", false}),
    [](const testing::TestParamInfo<TemporaryCase>& row) { return std::string(row.param.name); });

struct VideoCase {
    const char* name;
    std::string text;
    bool video;
};

class IsVideoName : public testing::TestWithParam<VideoCase> {};

TEST_P(IsVideoName, RecognisesTheVideoExtensions) {
    EXPECT_EQ(storage::IsVideoName(GetParam().text), GetParam().video);
}

// An mp4 file counts as a video here although CaptureExists does not accept it as a capture, so
// the two functions cannot share one list of extensions.
INSTANTIATE_TEST_SUITE_P(Names, IsVideoName,
                         testing::Values(VideoCase{"wmv", "2024/a.wmv", true},
                                         VideoCase{"avi", "a.avi", true}, VideoCase{"mp4", "clip.mp4", true},
                                         VideoCase{"jpg", "a.jpg", false},
                                         VideoCase{"upper_case_is_not_recognised", "a.WMV", false}),
                         [](const testing::TestParamInfo<VideoCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(CaptureExists, NeedsAKnownExtensionAndAFile) {
    TempFolder folder;
    const std::string& dir = folder.path();
    // These files all exist, so a false answer for one of them comes from its name and not from
    // the disk. missing.wmv is the opposite case, a known extension without a file.
    for (const char* name : {"a.jpg", "b.mp4", "photo.jpg.bak", "report.xlsx", "c.JPG"})
        WriteFileBytes(dir + name, "x");
    EXPECT_TRUE(storage::CaptureExists(dir + "a.jpg"));
    EXPECT_FALSE(storage::CaptureExists(dir + "b.mp4"));  // .mp4 is not one of the capture types
    EXPECT_TRUE(
        storage::CaptureExists(dir + "photo.jpg.bak"));  // the extension may stand anywhere in the name
    EXPECT_TRUE(storage::CaptureExists(dir + "report.xlsx"));
    EXPECT_FALSE(storage::CaptureExists(dir + "c.JPG"));  // the test is case-sensitive
    EXPECT_FALSE(storage::CaptureExists(dir + "missing.wmv"));
    EXPECT_FALSE(storage::CaptureExists(""));
}

TEST(YearFolder, HasNoTrailingSlash) {
    EXPECT_EQ(storage::YearFolder("/s/gazou/", 2024), "/s/gazou/2024");
}

TEST(LocalCaptureTime, UsesTheLocalCalendar) {
    const char* oldTz = std::getenv("TZ");
    // The value is copied before setenv runs, because the text that getenv points to may be
    // overwritten by it. Afterwards the pointer just tells an unset TZ from one that was set.
    const std::string saved = oldTz != nullptr ? oldTz : "";
    ::setenv("TZ", "JST-9", 1);  // Japan, written as a rule so no time-zone data is needed
    ::tzset();
    const auto t = std::chrono::system_clock::from_time_t(1718447445);  // 2024-06-15 10:30:45 UTC
    // In a POSIX rule the sign is reversed: JST-9 is nine hours ahead of UTC, so 10:30:45 must
    // read as 19:30:45 on the same day.
    const storage::CaptureTime local = storage::LocalCaptureTime(t);
    // TZ belongs to the whole process. Without this step, and the tzset after it, tests that run
    // later would see Japanese time.
    if (oldTz != nullptr)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    // The year is the full number and the month counts from 1, unlike std::tm, which would hold
    // 124 and 5.
    EXPECT_EQ(local.year, 2024);
    EXPECT_EQ(local.month, 6);
    EXPECT_EQ(local.day, 15);
    EXPECT_EQ(local.hour, 19);
    EXPECT_EQ(local.minute, 30);
    EXPECT_EQ(local.second, 45);
}

TEST(PrepareSaveFolders, EmptySettingBecomesGazouBelowTheDataFolder) {
    TempFolder folder;
    storage::Settings settings;
    // The settings object is changed in place: the default is stored with its trailing slash, and
    // both that folder and the year folder below it are created.
    storage::PrepareSaveFolders(folder.path(), settings, 2024);
    EXPECT_EQ(settings.Get(storage::kSaveFolder), folder.path() + "gazou/");
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() + "gazou/2024"));
}

TEST(PrepareSaveFolders, ChosenSaveFolderIsKeptAndExistingFoldersAreFine) {
    TempFolder folder;
    // The year folder is there beforehand, so finding it must not count as a failure.
    std::filesystem::create_directories(folder.path() + "mine/2024");
    storage::Settings settings;
    settings.Set(storage::kSaveFolder, folder.path() + "mine/");
    storage::PrepareSaveFolders(folder.path(), settings, 2024);
    EXPECT_EQ(settings.Get(storage::kSaveFolder), folder.path() + "mine/");
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() + "mine/2024"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "gazou"));
}

TEST(PrepareSaveFolders, UnreachableSaveFolderIsIgnored) {
    TempFolder folder;
    storage::Settings settings;
    // None of the parent folders exist. No part of the path may be created, and the setting must
    // not be replaced by the default.
    settings.Set(storage::kSaveFolder, folder.path() + "no/such/drive/");
    storage::PrepareSaveFolders(folder.path(), settings, 2024);
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "no"));
    EXPECT_EQ(settings.Get(storage::kSaveFolder), folder.path() + "no/such/drive/");
}

TEST(PrepareSaveFolders, DefaultIsBoundedLikeEverySetting) {
    TempFolder folder;
    // Below a folder that does not exist, so the cut path cannot be created anywhere.
    const std::string longDataFolder = folder.path() + "missing/" + std::string(250, 'd') + "/";
    storage::Settings settings;
    storage::PrepareSaveFolders(longDataFolder, settings, 2024);
    // The stored default is cut to 199 bytes. The data folder is longer than that by itself, with
    // 8 + 250 + 1 characters below the temporary folder, so the cut falls inside it and gazou/ is
    // lost.
    EXPECT_EQ(settings.Get(storage::kSaveFolder), (longDataFolder + "gazou/").substr(0, 199));
}

struct ParseCase {
    const char* name;
    std::string relativePath;
    bool isCapture;
    // The ID, legacy and temporary values are compared for accepted rows; rejected rows hold
    // fillers.
    int id;
    bool legacy;
    bool temporary;
};

class ParseCaptureName : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCaptureName, AcceptsOnlyNamesTheProgramGivesItsCaptures) {
    const ParseCase& row = GetParam();
    const std::optional<storage::CaptureName> name = storage::ParseCaptureName(row.relativePath);
    // A mismatch leaves the test here, so an empty result below means that the row expected a
    // rejection.
    ASSERT_EQ(name.has_value(), row.isCapture);
    if (!name) return;
    EXPECT_EQ(name->id, row.id);
    EXPECT_EQ(name->legacy, row.legacy);
    EXPECT_EQ(name->temporary, row.temporary);
    // The extension includes its dot and keeps its case, as in .JPG.
    EXPECT_EQ(name->extension, row.relativePath.substr(row.relativePath.size() - 4));
}

// Apart from the row with one character too many, the rejected rows are 31 characters long, so it
// is their content that rules them out. The explicit length 31 is needed because a plain literal
// would end at its NUL byte. Second 60 is accepted as a leap second, while month 13 and hour 24
// are not.
INSTANTIATE_TEST_SUITE_P(
    Paths, ParseCaptureName,
    testing::Values(
        ParseCase{"still", "2024/0000123420240615103045.jpg", true, 1234, false, false},
        ParseCase{"temporary_recording", "2024/0000123421240615103045.wmv", true, 1234, false, true},
        ParseCase{"legacy_temporary_recording", "2023/12345621230101080000.wmv", true, 123456, true, true},
        ParseCase{"upper_case_from_older_software", "2022/0000000120220101000000.JPG", true, 1, false, false},
        ParseCase{"leap_second", "2016/0000000120161231235960.avi", true, 1, false, false},
        ParseCase{"nul_byte_instead_of_the_slash", std::string("2026\0abcd000011240615103045.wmv", 31), false,
                  0, false, false},
        ParseCase{"nul_byte_in_the_name", "2026/00001234" + std::string(1, '\0') + "2026061510304.wmv", false,
                  0, false, false},
        ParseCase{"climbs_out_of_the_save_folder", "../../../etc/x1xxxxxxxxxxxxxxxx", false, 0, false, false},
        ParseCase{"exported_clip", "2024/0000123420240615103045.mp4", false, 0, false, false},
        ParseCase{"month_thirteen", "2024/0000123420241315103045.jpg", false, 0, false, false},
        ParseCase{"hour_twenty_four", "2024/0000123420240615243045.jpg", false, 0, false, false},
        ParseCase{"file_in_the_save_folder_itself", "azou/0000123420240615103045.jpg", false, 0, false,
                  false},
        ParseCase{"sign_in_the_id", "2024/-000123420240615103045.jpg", false, 0, false, false},
        ParseCase{"one_character_too_many", "2024/0000123420240615103045.jpgx", false, 0, false, false}),
    [](const testing::TestParamInfo<ParseCase>& row) { return std::string(row.param.name); });

}  // namespace
