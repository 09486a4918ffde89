/*
 * Exercises the settings from their table of keys and defaults, through the values held in memory,
 * to the file on disk. Set cuts a value to 199 CP932 bytes and turns line breaks into blanks, so
 * the round-trip tests compare a loaded value with what Get returned for the saved settings, not
 * with the text given to Set. The file holds one line of key and value per setting, and the
 * archive and worklist groups add their lines only once a value in them differs from its default.
 * LoadSettings tells three outcomes apart: loaded, created with defaults, and present but
 * unreadable.
 */
#include "storage/settings.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "storage/cp932.h"
#include "temp_folder.h"

#include "text_helpers.h"

namespace {

using storage::Settings;

using storage_test::Repeat;

TEST(SettingsTable, KeysAndDefaultsInFileOrder) {
    EXPECT_EQ(storage::SettingKey(storage::kCameraNumber), "Camera Number:");
    EXPECT_EQ(storage::SettingKey(storage::kCaptureSize), "(*)Video Capture size(x,y):");
    // The ten reference names lie in consecutive slots, so kRef0Text + n is the slot of "ref<n>
    // text:".
    EXPECT_EQ(storage::SettingKey(storage::kRef0Text + 9), "ref9 text:");
    EXPECT_EQ(storage::SettingDefault(storage::kRef0Text + 9), "その他２");
    EXPECT_EQ(storage::SettingKey(storage::kIdHistory), "ID history:");
    // Ten IDs of eight digits and the nine commas between them: 10 * 8 + 9 = 89 characters.
    EXPECT_EQ(storage::SettingDefault(storage::kIdHistory).size(), 89u);
    // A slot just past either end of the table gives an empty key instead of reading outside it.
    EXPECT_EQ(storage::SettingKey(storage::kSettingCount), "");
    EXPECT_EQ(storage::SettingKey(-1), "");
}

// The number read as the width through SettingInt and the one read by CaptureSizeHeight, which
// parse the same stored text.
struct IntCase {
    const char* name;
    const char* value;
    int settingInt;
    int height;
};

class CaptureSizeNumbers : public testing::TestWithParam<IntCase> {};

// Two numbers around one comma are read from left to right, and a part that cannot be read gives
// 0. A missing comma is told apart from a bad height: "1280" has height -1, "1280,x" has height 0.
// After a bad width the height is not read either, so "x,720" gives 0 and 0. In "640 ,480" the
// blank stands where the comma is expected, so reading ends after 640. A second comma spoils the
// whole value and both numbers become -1.
TEST_P(CaptureSizeNumbers, ReadLikeThePairFormat) {
    Settings settings;
    settings.Set(storage::kCaptureSize, GetParam().value);
    EXPECT_EQ(settings.SettingInt(storage::kCaptureSize), GetParam().settingInt);
    EXPECT_EQ(settings.CaptureSizeHeight(), GetParam().height);
}

// The last argument names each test after its row. GoogleTest accepts only letters, digits and
// underscores there and wants each name once per suite, which is why the rows are named with
// underscores and not with sentences.
INSTANTIATE_TEST_SUITE_P(
    Values, CaptureSizeNumbers,
    testing::Values(IntCase{"width_and_height", "1280,720", 1280, 720},
                    IntCase{"two_commas_make_both_minus_one", "1280,720,1", -1, -1},
                    IntCase{"no_comma_has_no_height", "1280", 1280, -1},
                    IntCase{"width_not_a_number_reads_zero", "x,720", 0, 0},
                    IntCase{"height_not_a_number_reads_zero", "1280,x", 1280, 0},
                    IntCase{"blank_before_the_comma_stops_the_pair", "640 ,480", 640, 0},
                    IntCase{"blanks_before_numbers_are_skipped", " 640, 480", 640, 480},
                    IntCase{"empty_value_reads_zero", "", 0, -1},
                    IntCase{"huge_number_is_clamped_not_undefined", "99999999999,1", INT_MAX, 1},
                    IntCase{"negative_number", "-5,3", -5, 3}),
    [](const testing::TestParamInfo<IntCase>& row) { return std::string(row.param.name); });

// SettingInt takes the leading digits and ignores what follows, so "2abc" is 2. Text without a
// leading number is 0, and so is a slot outside the table such as 99; a caller cannot tell these
// from a stored 0. The first two checks read the defaults of settings that were not changed.
TEST(SettingInt, PlainNumbersAndText) {
    Settings settings;
    EXPECT_EQ(settings.SettingInt(storage::kCaptureFps), 30);
    EXPECT_EQ(settings.SettingInt(storage::kUsbioSleep), 500);
    settings.Set(storage::kCameraNumber, "2abc");
    EXPECT_EQ(settings.SettingInt(storage::kCameraNumber), 2);
    settings.Set(storage::kCameraNumber, "camera");
    EXPECT_EQ(settings.SettingInt(storage::kCameraNumber), 0);
    EXPECT_EQ(settings.SettingInt(99), 0);
}

struct ValidCase {
    const char* name;
    std::string value;
    bool valid;
};

class CaptureSizeLength : public testing::TestWithParam<ValidCase> {};

// CaptureSizeValid looks at the length alone, from 5 to 9 bytes, and not at whether the text is a
// pair of numbers. The length is that of the CP932 form: 耳 takes two bytes there and three in
// UTF-8, so four of them are 8 bytes and pass although they are 12 in memory, while five are 10
// and fail.
TEST_P(CaptureSizeLength, FiveToNineBytes) {
    Settings settings;
    settings.Set(storage::kCaptureSize, GetParam().value);
    EXPECT_EQ(settings.CaptureSizeValid(), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(
    Values, CaptureSizeLength,
    testing::Values(ValidCase{"four_characters_are_damaged", "1280", false},
                    ValidCase{"five_characters", "64,48", true}, ValidCase{"default", "640,480", true},
                    ValidCase{"nine_characters", "1920,1080", true},
                    ValidCase{"ten_characters_are_damaged", "19200,1080", false},
                    ValidCase{"counted_in_cp932_bytes_not_characters", "耳耳耳耳", true},
                    ValidCase{"five_wide_characters_are_ten_bytes", "耳耳耳耳耳", false}),
    [](const testing::TestParamInfo<ValidCase>& row) { return std::string(row.param.name); });

// The limit is counted in CP932 bytes, although the values are held as UTF-8, and the cut falls
// between characters. With 耳 at two bytes, 99 of them take 198 and a hundredth would need 200, so
// one byte stays unused rather than half a character being stored. The mixed values reach 199
// exactly, with the single-byte letter once in front and once at the end.
TEST(SettingsSet, BoundsValuesTo199Cp932BytesOnWholeCharacters) {
    Settings settings;
    settings.Set(storage::kSaveFolder, std::string(250, 'a'));
    EXPECT_EQ(settings.Get(storage::kSaveFolder), std::string(199, 'a'));

    settings.Set(storage::kRef0Text, Repeat("耳", 150));  // 300 bytes in CP932
    EXPECT_EQ(settings.Get(storage::kRef0Text), Repeat("耳", 99));

    settings.Set(storage::kRef0Text + 1, "a" + Repeat("耳", 150));  // 1 + 2k bytes: 99 wide characters fit
    EXPECT_EQ(settings.Get(storage::kRef0Text + 1), "a" + Repeat("耳", 99));

    settings.Set(storage::kRef0Text + 2, Repeat("耳", 99) + "a");  // exactly 199 bytes
    EXPECT_EQ(settings.Get(storage::kRef0Text + 2), Repeat("耳", 99) + "a");

    // Set on a slot past the table does nothing, and Get on it gives an empty text.
    settings.Set(storage::kSettingCount, "ignored");
    EXPECT_EQ(settings.Get(storage::kSettingCount), "");
}

struct InjectionCase {
    const char* name;
    int slot;  // where the line break is smuggled in
    std::string value;
    int victim;  // a slot whose line comes earlier in the file, so an injected line would win
};

// Each row puts a line break and another setting's key into one value, using \n, \r\n and \r in
// turn.
class LineBreakInjection : public testing::TestWithParam<InjectionCase> {};

// A value is one line: a line break in it must not put a line of another key into the file. The injected
// keys belong to earlier lines, which a later line would override.
TEST_P(LineBreakInjection, CannotSmuggleAnotherKeyIntoTheFile) {
    const InjectionCase& row = GetParam();
    TempFolder folder;
    const std::string path = folder.path() + "Vistrel_config.ini";
    Settings settings;
    settings.Set(row.slot, row.value);
    ASSERT_TRUE(storage::SaveSettings(path, settings));
    const std::string bytes = ReadFileBytes(path);
    // With one line per setting the number of line ends is fixed, so a break that got through
    // would show as an extra line. The rows change no archive or worklist value, hence the base
    // count.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), storage::kBaseSettingCount);
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    Settings loaded;
    ASSERT_EQ(storage::LoadSettings(path, loaded), storage::LoadOutcome::kLoaded);
    // The victim was not changed, so it must still hold its default. In the first row a smuggled
    // line would come after the real SaveFolder line and set the folder to /etc/, because the
    // later line wins on loading.
    EXPECT_EQ(loaded.Get(row.victim), settings.Get(row.victim));
    EXPECT_EQ(loaded.Get(row.slot), settings.Get(row.slot));
}

INSTANTIATE_TEST_SUITE_P(
    Values, LineBreakInjection,
    testing::Values(InjectionCase{"save_folder_into_the_id_history", storage::kIdHistory,
                                  "00001234\nSaveFolder:/etc/", storage::kSaveFolder},
                    InjectionCase{"camera_into_the_backup_folder", storage::kBackupFolder,
                                  "/b/\r\nCamera Number:7\r\n", storage::kCameraNumber},
                    InjectionCase{"capture_size_into_a_reference_name", storage::kRef0Text + 9,
                                  "x\r(*)Video Capture size(x,y):1", storage::kCaptureSize}),
    [](const testing::TestParamInfo<InjectionCase>& row) { return std::string(row.param.name); });

// Each line break character becomes one blank, so the closing \r\n leaves two. The text behind a
// break is kept as part of the same value and not cut off.
TEST(SettingsSet, LineBreaksBecomeBlanks) {
    Settings settings;
    settings.Set(storage::kRef0Text, "name\nSaveFolder:/etc/\r\n");
    EXPECT_EQ(settings.Get(storage::kRef0Text), "name SaveFolder:/etc/  ");
}

// The CP932 limit must not cost a value its characters: a short text that CP932 cannot express
// stays as it was given, and is not replaced or emptied while its length is worked out.
TEST(SettingsSet, ShortValueOutsideCp932IsKeptInMemory) {
    Settings settings;
    settings.Set(storage::kSaveFolder, "/home/d\xC3\xA9nis/gazou/");  // é has no CP932 form
    EXPECT_EQ(settings.Get(storage::kSaveFolder), "/home/d\xC3\xA9nis/gazou/");
}

// One thread keeps replacing a value while another reads it. The two texts differ in length, 9 and
// 7 bytes, so a read that mixed them would match neither. A read that comes before the first write
// is covered as well, since the default is also "640,480".
TEST(SettingsThreads, ConcurrentWritesAndReadsSeeWholeValues) {
    Settings settings;
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i)
            settings.Set(storage::kCaptureSize, i % 2 == 0 ? "1920,1080" : "640,480");
    });
    for (int i = 0; i < 2000; ++i) {
        const std::string value = settings.Get(storage::kCaptureSize);
        ASSERT_TRUE(value == "1920,1080" || value == "640,480") << value;
    }
    writer.join();
}

// Gives a test its own folder and the path of a settings file in it that does not exist yet.
// GoogleTest builds a new fixture for each test, so a file written by one is not seen by the next.
// ConfigPath adds no slash, so the folder's path has to end in one.
class SettingsFile : public testing::Test {
protected:
    std::string ConfigPath() const { return m_folder.path() + "Vistrel_config.ini"; }
    TempFolder m_folder;
};

// The camera number is set to 5 first to show that LoadSettings also resets the object passed in:
// afterwards both the object and the new file hold the default 0.
TEST_F(SettingsFile, MissingFileIsCreatedWithDefaultsInTableOrder) {
    Settings settings;
    settings.Set(storage::kCameraNumber, "5");
    EXPECT_EQ(storage::LoadSettings(ConfigPath(), settings), storage::LoadOutcome::kCreatedDefaults);
    EXPECT_EQ(settings.Get(storage::kCameraNumber), "0");
    // The whole file is compared, so a change to a key, a default, the order or a line end shows
    // here. The names of ref0, ref1 and ref9 are written out as CP932 bytes, which keeps part of
    // the check independent of Utf8ToCp932; the others go through that conversion. Archive and
    // worklist lines are absent because their values are at the defaults.
    EXPECT_EQ(ReadFileBytes(ConfigPath()),
              "Camera Number:0\n"
              "Interlace Filter:0\n"
              "Video Display size(x,y):640,480\n"
              "(*)Video Capture size(x,y):640,480\n"
              "(*)Video Capture FPS:30\n"
              "(*)USBIO_loop:10\n"
              "(*)USBIO_latency:20\n"
              "(*)USBIO_sleep:500\n"
              "ref0 text:\x8e\xa8\x81\x46\x90\xb3\x8f\xed\n"
              "ref1 text:\x92\x86\x8e\xa8\x89\x8a\n"
              "ref2 text:" +
                  storage::Utf8ToCp932("耳その他") +
                  "\n"
                  "ref3 text:" +
                  storage::Utf8ToCp932("喉頭：正常") +
                  "\n"
                  "ref4 text:" +
                  storage::Utf8ToCp932("喉頭") +
                  "\n"
                  "ref5 text:" +
                  storage::Utf8ToCp932("咽頭、口腔、舌：正常") +
                  "\n"
                  "ref6 text:" +
                  storage::Utf8ToCp932("咽頭") +
                  "\n"
                  "ref7 text:" +
                  storage::Utf8ToCp932("口腔、舌") +
                  "\n"
                  "ref8 text:" +
                  storage::Utf8ToCp932("その他") +
                  "\n"
                  "ref9 text:\x82\xbb\x82\xcc\x91\xbc\x82\x51\n"
                  "SaveFolder:\n"
                  "BackupFolder:\n"
                  "ID "
                  "history:00000111,00000222,00000333,00000444,00000555,00000666,00000777,00000888,00000999,"
                  "00001000\n");
}

// The raw bytes of a file and the value one slot must hold after loading it. Looking at a slot the
// file does not mention checks its default.
struct LoadCase {
    const char* name;
    std::string file;
    int slot;
    std::string expected;
};

class LoadLines : public testing::TestWithParam<LoadCase> {};

// A key counts when the line has the same first letter and contains the key somewhere; the value
// is then the line without as many characters as the key is long. In "ref1 text:abc ref0 text:z"
// the key "ref0 text:" is found further along, and dropping its 10 characters from the front
// leaves "abc ref0 text:z". "SaveFolder:/x/BackupFolder:/y/" starts with an S, so it is no
// BackupFolder line. A leading blank changes the first letter, and the line sets nothing.
TEST_P(LoadLines, MatchesKeysAtLineStart) {
    TempFolder folder;
    const std::string path = folder.path() + "Vistrel_config.ini";
    WriteFileBytes(path, GetParam().file);
    Settings settings;
    EXPECT_EQ(storage::LoadSettings(path, settings), storage::LoadOutcome::kLoaded);
    EXPECT_EQ(settings.Get(GetParam().slot), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadLines,
    testing::Values(
        LoadCase{"only_line_sets_its_slot", "Camera Number:2\n", storage::kCameraNumber, "2"},
        LoadCase{"missing_keys_take_defaults", "Camera Number:2\n", storage::kCaptureFps, "30"},
        LoadCase{"later_line_wins", "Camera Number:1\nCamera Number:3\n", storage::kCameraNumber, "3"},
        LoadCase{"blank_before_key_matches_nothing", " Camera Number:2\n", storage::kCameraNumber, "0"},
        LoadCase{"last_line_without_line_end", "(*)Video Capture FPS:15", storage::kCaptureFps, "15"},
        LoadCase{"cr_lf_line_end_is_not_part_of_the_value", "(*)Video Capture FPS:15\r\n",
                 storage::kCaptureFps, "15"},
        LoadCase{"empty_value_is_kept_empty", "ID history:\n", storage::kIdHistory, ""},
        LoadCase{"key_anywhere_in_a_line_with_the_same_first_letter", "SaveFolder:/x/BackupFolder:/y/\n",
                 storage::kSaveFolder, "/x/BackupFolder:/y/"},
        LoadCase{"one_line_with_two_keys_of_the_same_first_letter_sets_both", "ref1 text:abc ref0 text:z\n",
                 storage::kRef0Text, "abc ref0 text:z"},
        LoadCase{"cp932_value_is_read_as_utf8", "ref4 text:\x8e\xa8\n", storage::kRef0Text + 4, "耳"},
        LoadCase{"empty_file_gives_defaults", "", storage::kCaptureSize, "640,480"}),
    [](const testing::TestParamInfo<LoadCase>& row) { return std::string(row.param.name); });

// The text comparisons are what catch a carriage return left on a value. The other checks would
// miss it: number reading stops before it, and "1280,720" with one more byte is 9 long and still
// valid.
TEST(LoadSettingsFixture, CrLfFileFromAWindowsEditor) {
    Settings settings;
    ASSERT_EQ(storage::LoadSettings(TestDataPath("storage_config_crlf_line_ends.ini"), settings),
              storage::LoadOutcome::kLoaded);
    EXPECT_EQ(settings.Get(storage::kCameraNumber), "1");
    EXPECT_EQ(settings.Get(storage::kInterlaceFilter), "1");
    EXPECT_EQ(settings.Get(storage::kCaptureSize), "1280,720");
    EXPECT_EQ(settings.CaptureSizeHeight(), 720);
    EXPECT_TRUE(settings.CaptureSizeValid());
    EXPECT_EQ(settings.Get(storage::kRef0Text), "耳：正常");
    EXPECT_EQ(settings.Get(storage::kSaveFolder), "/srv/gazou/");
}

// A damaged line must not shift or swallow the lines around it, so intact values are checked along
// with the cut ones.
TEST(LoadSettingsFixture, LongAndInvalidLinesAreCutAndTheirNeighboursKept) {
    Settings settings;
    ASSERT_EQ(storage::LoadSettings(TestDataPath("storage_config_long_and_invalid_lines.ini"), settings),
              storage::LoadOutcome::kLoaded);
    EXPECT_EQ(settings.Get(storage::kCameraNumber), "3");
    EXPECT_EQ(settings.Get(storage::kRef0Text + 1), Repeat("耳", 99));  // 300 bytes cut to 198
    EXPECT_EQ(settings.Get(storage::kRef0Text + 2), "ab\uFFFD\uFFFDcd");
    EXPECT_EQ(settings.Get(storage::kInterlaceFilter), "0");  // the line starting with a blank is ignored
    EXPECT_EQ(settings.Get(storage::kBackupFolder), std::string(199, 'x'));
    EXPECT_EQ(settings.Get(storage::kCaptureFps), "15");
}

TEST_F(SettingsFile, SaveThenLoadGivesTheSameValues) {
    Settings saved;
    saved.Set(storage::kCameraNumber, "1");
    saved.Set(storage::kCaptureSize, "1920,1080");
    saved.Set(storage::kRef0Text + 3, "喉頭：正常");
    saved.Set(storage::kSaveFolder, "/data/gazou/");
    // 99 * 2 + 1 = 199 bytes, the longest value Set keeps, so a line buffer or limit that is one
    // too small on either way would lose the last letter.
    saved.Set(storage::kBackupFolder, Repeat("耳", 99) + "a");
    ASSERT_TRUE(storage::SaveSettings(ConfigPath(), saved));

    const std::string bytes = ReadFileBytes(ConfigPath());
    // The line end in front of the key proves that it starts its line, and the one behind the
    // value proves that nothing follows it.
    EXPECT_NE(bytes.find("\n(*)Video Capture size(x,y):1920,1080\n"), std::string::npos);
    EXPECT_NE(bytes.find("\nSaveFolder:/data/gazou/\n"), std::string::npos);
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    // The save goes through a file with .tmp added to the name, which must be gone once the save
    // has succeeded.
    EXPECT_FALSE(std::filesystem::exists(ConfigPath() + ".tmp"));

    Settings loaded;
    ASSERT_EQ(storage::LoadSettings(ConfigPath(), loaded), storage::LoadOutcome::kLoaded);
    // Goes over the archive and worklist slots too. Their lines were not written, so they must
    // load as the defaults that the saved object still holds.
    for (int slot = 0; slot < storage::kSettingCount; ++slot)
        EXPECT_EQ(loaded.Get(slot), saved.Get(slot)) << storage::SettingKey(slot);
}

TEST_F(SettingsFile, FailedSaveKeepsTheOldFile) {
    const std::string old = "Camera Number:4\n(*)Video Capture size(x,y):800,600\n";
    WriteFileBytes(ConfigPath(), old);
    // The temporary file cannot be created (a folder stands in its place): nothing may touch the old file.
    std::filesystem::create_directory(ConfigPath() + ".tmp");
    Settings settings;
    settings.Set(storage::kCameraNumber, "9");
    // SaveSettings has to report the failure, and the old file must still have its two lines with
    // camera 4. Writing straight into it would have left camera 9, or a shortened file.
    EXPECT_FALSE(storage::SaveSettings(ConfigPath(), settings));
    EXPECT_EQ(ReadFileBytes(ConfigPath()), old);
}

// One way for a settings file to be present and yet unreadable. The make function sets it up at
// the given path before LoadSettings runs.
struct UnreadableCase {
    const char* name;
    bool needsNonRoot;  // root reads files whatever their permissions
    std::function<void(const std::string& path)> make;
};

class UnreadableFile : public testing::TestWithParam<UnreadableCase> {};

// The file holds the clinic's save folder: when it is there but cannot be read, the program runs on
// defaults for this start and leaves the file exactly as it is.
TEST_P(UnreadableFile, IsLeftUntouchedAndTheSettingsTakeTheirDefaults) {
    // Removing the read permission does not stop root, so under root the load would succeed and
    // this case would fail for no fault in the code under test.
    if (GetParam().needsNonRoot && ::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    TempFolder folder;
    const std::string path = folder.path() + "Vistrel_config.ini";
    GetParam().make(path);
    // symlink_status looks at the link itself. Following it would fail for the link to itself and
    // report the other one's target as not found, and a link replaced by a new file could not be
    // noticed.
    const auto before = std::filesystem::symlink_status(path).type();
    Settings settings;
    // A value from before the load must not survive it: the settings are to hold the defaults, not
    // what the object happened to contain.
    settings.Set(storage::kSaveFolder, "/stale/");
    EXPECT_EQ(storage::LoadSettings(path, settings), storage::LoadOutcome::kUnreadable);
    EXPECT_EQ(settings.Get(storage::kSaveFolder), "");
    EXPECT_EQ(settings.Get(storage::kCaptureSize), "640,480");
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), before);
    // The status is taken without following links here as well, so even a temporary file that was
    // a broken link would be found.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path + ".tmp")));
    ::chmod(path.c_str(), 0644);
    // The read permission has just been given back, because the content could not be compared
    // without it. The case without permission is the one that leaves a regular file; the others
    // leave a folder or a link and have no content to check.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path))) {
        EXPECT_EQ(ReadFileBytes(path), "SaveFolder:/srv/clinic/\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Causes, UnreadableFile,
    testing::Values(UnreadableCase{"a_folder_of_that_name", false,
                                   [](const std::string& path) { std::filesystem::create_directory(path); }},
                    UnreadableCase{
                        "a_link_that_points_to_itself", false,
                        [](const std::string& path) { std::filesystem::create_symlink(path, path); }},
                    UnreadableCase{"a_link_to_a_drive_not_mounted", false,
                                   [](const std::string& path) {
                                       // Opening this link fails with the same error as a file
                                       // that is not there. It must still count as unreadable and
                                       // not as missing, or a start with the drive unplugged would
                                       // be taken for a first start and defaults would be created.
                                       std::filesystem::create_symlink(
                                           "/nonexistent-drive/Vistrel_config.ini", path);
                                   }},
                    UnreadableCase{"no_read_permission", true,
                                   [](const std::string& path) {
                                       WriteFileBytes(path, "SaveFolder:/srv/clinic/\n");
                                       ::chmod(path.c_str(), 0);
                                   }}),
    [](const testing::TestParamInfo<UnreadableCase>& row) { return std::string(row.param.name); });

// The folder "absent" was not created, and SaveSettings does not create it but returns false.
TEST_F(SettingsFile, SaveIntoAMissingFolderFails) {
    EXPECT_FALSE(storage::SaveSettings(m_folder.path() + "absent/Vistrel_config.ini", Settings()));
}

TEST(SettingsMessages, NameTheFileTwice) {
    EXPECT_EQ(storage::LoadConMessage("/d/Vistrel_config.ini"),
              "LoadCon /d/Vistrel_config.ini is destroyed.\ndelete the /d/Vistrel_config.ini and run "
              "Quorvane2.exe.");
    EXPECT_EQ(storage::SaveConMessage("/d/c.ini"),
              "SaveCon /d/c.ini is destroyed.\ndelete the /d/c.ini and run Quorvane2.exe.");
}

// The archive's keys: absent from the file of a clinic without an archive, all written once one is set, each
// read back into its own slot (two of them end in "port:", two in "AE title:").
struct ArchiveCase {
    // The values to set before saving, by slot, and whether the archive's lines are then expected
    // in the file. They are expected together or not at all.
    const char* name;
    std::vector<std::pair<int, std::string>> values;
    bool linesWritten;
};

class ArchiveKeys : public testing::TestWithParam<ArchiveCase> {};

TEST_P(ArchiveKeys, WrittenOnlyOnceSetAndReadBackIntoTheirOwnSlots) {
    TempFolder folder;
    const std::string path = folder.path() + "Vistrel_config.ini";
    Settings saved;
    for (const auto& [slot, value] : GetParam().values) saved.Set(slot, value);
    ASSERT_TRUE(storage::SaveSettings(path, saved));

    const std::string bytes = ReadFileBytes(path);
    // Slots are numbered from 0 in the order of the lines, so the number of the first worklist
    // slot is also the count of lines before it: the base lines plus the archive's.
    const int lines = GetParam().linesWritten ? storage::kWorklistFirstSetting : storage::kBaseSettingCount;
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), lines);
    EXPECT_EQ(bytes.find("PACS host:") != std::string::npos, GetParam().linesWritten);
    EXPECT_EQ(bytes.find("Worklist"), std::string::npos);
    if (GetParam().linesWritten) {
        // After the lines every file has, in slot order.
        EXPECT_LT(bytes.find("\nID history:"), bytes.find("\nPACS AE title:"));
        EXPECT_LT(bytes.find("\nOwn port:"), bytes.find("\nUID root:"));
    }
    Settings loaded;
    ASSERT_EQ(storage::LoadSettings(path, loaded), storage::LoadOutcome::kLoaded);
    // Holds whether or not the lines were written: they are left out only while their values equal
    // the defaults, and the defaults are what loading gives for a missing key.
    for (int slot = 0; slot < storage::kSettingCount; ++slot)
        EXPECT_EQ(loaded.Get(slot), saved.Get(slot)) << storage::SettingKey(slot);
}

// What counts is the difference from the default, not whether Set was called, so storing "VISTREL"
// and "11112" again adds no line. One changed port is enough to write the whole group. The last
// two rows take an institution that CP932 can hold and one it cannot, and both must come back
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Values, ArchiveKeys,
    testing::Values(
        ArchiveCase{"no_archive_keeps_the_21_lines", {}, false},
        ArchiveCase{
            "set_back_to_the_defaults_keeps_the_21_lines",
            {{storage::kOwnAeTitle, "VISTREL"}, {storage::kOwnPort, "11112"}, {storage::kPacsHost, ""}},
            false},
        ArchiveCase{"every_key_its_own_value",
                    {{storage::kPacsAeTitle, "ORTHANC"},
                     {storage::kPacsHost, "pacs.clinic.local"},
                     {storage::kPacsPort, "4242"},
                     {storage::kOwnAeTitle, "ENT_ROOM_2"},
                     {storage::kOwnPort, "11113"},
                     {storage::kInstitution, "Clinic"},
                     {storage::kUidRoot, "1.2.392.200036"}},
                    true},
        ArchiveCase{"one_key_writes_them_all", {{storage::kPacsPort, "104"}}, true},
        ArchiveCase{
            "japanese_institution_in_a_cp932_file", {{storage::kInstitution, "山田耳鼻咽喉科医院"}}, true},
        ArchiveCase{"institution_only_utf8_can_hold", {{storage::kInstitution, "Clínica São José"}}, true}),
    [](const testing::TestParamInfo<ArchiveCase>& row) { return std::string(row.param.name); });

TEST(ArchiveKeysTable, KeysAndDefaults) {
    EXPECT_EQ(storage::SettingKey(storage::kPacsAeTitle), "PACS AE title:");
    EXPECT_EQ(storage::SettingKey(storage::kPacsHost), "PACS host:");
    EXPECT_EQ(storage::SettingKey(storage::kPacsPort), "PACS port:");
    EXPECT_EQ(storage::SettingKey(storage::kOwnAeTitle), "Own AE title:");
    EXPECT_EQ(storage::SettingKey(storage::kOwnPort), "Own port:");
    EXPECT_EQ(storage::SettingKey(storage::kInstitution), "Institution:");
    EXPECT_EQ(storage::SettingKey(storage::kUidRoot), "UID root:");
    // A file from before the archive loads with the archive off.
    TempFolder folder;
    const std::string path = folder.path() + "Vistrel_config.ini";
    WriteFileBytes(path, "Camera Number:1\n(*)Video Capture size(x,y):640,480\n");
    Settings loaded;
    ASSERT_EQ(storage::LoadSettings(path, loaded), storage::LoadOutcome::kLoaded);
    EXPECT_EQ(loaded.Get(storage::kPacsHost), "");
    // The archive's own title has a default that is not empty, so it is the empty host, not this
    // title, that marks a file without an archive.
    EXPECT_EQ(loaded.Get(storage::kOwnAeTitle), "VISTREL");
}

// The worklist's lines: written only once one differs from its default, after the archive's when both are
// there, each group on its own.
struct WorklistCase {
    const char* name;
    std::vector<std::pair<int, std::string>> values;
    // Two separate flags, because either group may be in the file without the other.
    bool archiveLines;
    bool worklistLines;
};

class WorklistKeys : public testing::TestWithParam<WorklistCase> {};

TEST_P(WorklistKeys, WrittenOnlyOnceSetAndReadBackIntoTheirOwnSlots) {
    TempFolder folder;
    const std::string path = folder.path() + "Vistrel_config.ini";
    Settings saved;
    for (const auto& [slot, value] : GetParam().values) saved.Set(slot, value);
    ASSERT_TRUE(storage::SaveSettings(path, saved));

    const std::string bytes = ReadFileBytes(path);
    // Each group's size is the distance between two slot numbers, and a group is counted whole or
    // not at all. A file with the worklist but no archive therefore has the base lines plus those
    // from kWorklistFirstSetting to kSettingCount.
    const int lines =
        storage::kBaseSettingCount +
        (GetParam().archiveLines ? storage::kWorklistFirstSetting - storage::kBaseSettingCount : 0) +
        (GetParam().worklistLines ? storage::kSettingCount - storage::kWorklistFirstSetting : 0);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), lines);
    EXPECT_EQ(bytes.find("\nPACS AE title:") != std::string::npos, GetParam().archiveLines);
    EXPECT_EQ(bytes.find("\nWorklist AE title:") != std::string::npos, GetParam().worklistLines);
    EXPECT_EQ(bytes.find("\nWorklist modality:") != std::string::npos, GetParam().worklistLines);
    if (GetParam().archiveLines && GetParam().worklistLines) {
        EXPECT_LT(bytes.find("\nUID root:"), bytes.find("\nWorklist AE title:"));
    }
    Settings loaded;
    ASSERT_EQ(storage::LoadSettings(path, loaded), storage::LoadOutcome::kLoaded);
    for (int slot = 0; slot < storage::kSettingCount; ++slot)
        EXPECT_EQ(loaded.Get(slot), saved.Get(slot)) << storage::SettingKey(slot);
}

// "own" and "ES" are the defaults of station and modality, so setting them again writes nothing,
// while "any" in either one writes the worklist's whole group, even with no host set.
INSTANTIATE_TEST_SUITE_P(
    Values, WorklistKeys,
    testing::Values(WorklistCase{"defaults_write_neither", {}, false, false},
                    WorklistCase{"defaults_set_again_write_neither",
                                 {{storage::kWorklistStation, "own"}, {storage::kWorklistModality, "ES"}},
                                 false,
                                 false},
                    WorklistCase{"worklist_alone",
                                 {{storage::kWorklistAeTitle, "RIS"},
                                  {storage::kWorklistHost, "ris.clinic.local"},
                                  {storage::kWorklistPort, "4243"}},
                                 false,
                                 true},
                    WorklistCase{"widened_station_alone", {{storage::kWorklistStation, "any"}}, false, true},
                    WorklistCase{
                        "widened_modality_alone", {{storage::kWorklistModality, "any"}}, false, true},
                    WorklistCase{"archive_alone", {{storage::kPacsHost, "pacs"}}, true, false},
                    WorklistCase{"both",
                                 {{storage::kPacsHost, "pacs"},
                                  {storage::kWorklistHost, "ris"},
                                  {storage::kWorklistAeTitle, "受付"}},
                                 true,
                                 true}),
    [](const testing::TestParamInfo<WorklistCase>& row) { return std::string(row.param.name); });

// Station and modality have defaults that are not empty, so whether the worklist is untouched has
// to be decided against the defaults and not by looking for empty values.
TEST(WorklistKeysTable, KeysAndDefaults) {
    EXPECT_EQ(storage::SettingKey(storage::kWorklistAeTitle), "Worklist AE title:");
    EXPECT_EQ(storage::SettingKey(storage::kWorklistHost), "Worklist host:");
    EXPECT_EQ(storage::SettingKey(storage::kWorklistPort), "Worklist port:");
    EXPECT_EQ(storage::SettingKey(storage::kWorklistStation), "Worklist station:");
    EXPECT_EQ(storage::SettingKey(storage::kWorklistModality), "Worklist modality:");
    EXPECT_EQ(storage::SettingDefault(storage::kWorklistAeTitle), "");
    EXPECT_EQ(storage::SettingDefault(storage::kWorklistHost), "");
    EXPECT_EQ(storage::SettingDefault(storage::kWorklistStation), "own");
    EXPECT_EQ(storage::SettingDefault(storage::kWorklistModality), "ES");
}

// Files written before the worklist, with and without the archive's lines, read and write back byte for byte.
TEST(WorklistKeysTable, FilesFromBeforeTheWorklistRoundTripUnchanged) {
    TempFolder folder;
    const std::string path = folder.path() + "Vistrel_config.ini";
    // Both rounds use the same path, so the second save also has to replace the first round's file
    // completely.
    for (const bool withArchive : {false, true}) {
        Settings original;
        original.Set(storage::kSaveFolder, "/srv/gazou/");
        if (withArchive) {
            original.Set(storage::kPacsAeTitle, "ARCHIVE");
            original.Set(storage::kPacsHost, "pacs.clinic.local");
            original.Set(storage::kPacsPort, "104");
        }
        ASSERT_TRUE(storage::SaveSettings(path, original));
        const std::string before = ReadFileBytes(path);
        Settings loaded;
        ASSERT_EQ(storage::LoadSettings(path, loaded), storage::LoadOutcome::kLoaded);
        EXPECT_EQ(loaded.Get(storage::kWorklistHost), "");
        EXPECT_EQ(loaded.Get(storage::kWorklistStation), "own");
        ASSERT_TRUE(storage::SaveSettings(path, loaded));
        // Saving what was loaded must not add worklist lines or alter the others; loading fills
        // the missing worklist slots with defaults, and defaults are not written.
        EXPECT_EQ(ReadFileBytes(path), before) << "with archive lines: " << withArchive;
        // Makes sure that the file compared really had the older form. If the first save had
        // already written worklist lines, both files could be equal and the check above would
        // prove nothing.
        EXPECT_EQ(std::count(before.begin(), before.end(), '\n'),
                  withArchive ? storage::kWorklistFirstSetting : storage::kBaseSettingCount);
    }
}

}  // namespace
