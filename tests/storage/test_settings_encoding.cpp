// The configuration file's encoding: CP932 as existing installations keep it, UTF-8 as soon as a value
// needs a character CP932 lacks. Every value survives saving and loading byte for byte.
#include <gtest/gtest.h>

#include "storage/cp932.h"
#include "storage/settings.h"
#include "temp_folder.h"

#include "text_helpers.h"

namespace {

using storage::Settings;

using storage_test::Repeat;

enum class FileEncoding { kCp932, kUtf8 };

struct EncodingCase {
    const char* name;
    int slot;
    std::string value;
    FileEncoding written;
};

class ValueEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(ValueEncoding, SurvivesSaveAndLoadByteForByte) {
    const EncodingCase& row = GetParam();
    TempFolder folder;
    const std::string path = folder.path() + "Vistrel_config.ini";
    Settings saved;
    saved.Set(row.slot, row.value);
    ASSERT_EQ(saved.Get(row.slot), row.value);
    ASSERT_TRUE(storage::SaveSettings(path, saved));

    const std::string bytes = ReadFileBytes(path);
    const std::string line =
        std::string(storage::SettingKey(row.slot)) +
        (row.written == FileEncoding::kCp932 ? storage::Utf8ToCp932(row.value) : row.value);
    EXPECT_NE(bytes.find("\n" + line + "\n"), std::string::npos) << bytes;
    // The default reference names are Japanese: they tell which encoding the whole file has.
    const std::string ref0 = std::string(storage::SettingDefault(storage::kRef0Text));
    const std::string ref0Bytes = row.written == FileEncoding::kCp932 ? storage::Utf8ToCp932(ref0) : ref0;
    if (row.slot != storage::kRef0Text) {
        EXPECT_NE(bytes.find("\nref0 text:" + ref0Bytes + "\n"), std::string::npos);
    }

    Settings loaded;
    loaded.Set(row.slot, "something else");
    ASSERT_EQ(storage::LoadSettings(path, loaded), storage::LoadOutcome::kLoaded);
    for (int slot = 0; slot < storage::kSettingCount; ++slot)
        EXPECT_EQ(loaded.Get(slot), saved.Get(slot)) << storage::SettingKey(slot);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ValueEncoding,
    testing::Values(
        EncodingCase{"ascii", storage::kSaveFolder, "/srv/gazou/", FileEncoding::kCp932},
        EncodingCase{"japanese_stays_cp932", storage::kSaveFolder, "/home/山田/画像/", FileEncoding::kCp932},
        EncodingCase{"half_width_katakana_stays_cp932", storage::kRef0Text, "ｼﾞﾋﾞｶ", FileEncoding::kCp932},
        EncodingCase{"accented_latin", storage::kSaveFolder, "/home/jos\xC3\xA9/gazou/", FileEncoding::kUtf8},
        EncodingCase{"emoji", storage::kBackupFolder, "/media/\xF0\x9F\x93\xB7/backup/", FileEncoding::kUtf8},
        EncodingCase{"mixed_japanese_and_latin", storage::kRef0Text + 5, "咽頭 Ø 喉頭", FileEncoding::kUtf8},
        EncodingCase{"wave_dash_that_cp932_reads_back_as_a_fullwidth_tilde", storage::kRef0Text, "耳〜喉",
                     FileEncoding::kUtf8},
        EncodingCase{"longest_utf8_value", storage::kSaveFolder, "/" + Repeat("\xC3\xA9", 99),
                     FileEncoding::kUtf8},
        EncodingCase{"longest_cp932_value", storage::kSaveFolder, "/" + Repeat("画", 99),
                     FileEncoding::kCp932}),
    [](const testing::TestParamInfo<EncodingCase>& row) { return std::string(row.param.name); });

struct CutCase {
    const char* name;
    std::string value;
    std::string kept;
};

class ValueCut : public testing::TestWithParam<CutCase> {};

// A slot holds 199 bytes: counted in CP932 for what CP932 can hold, in UTF-8 from the first character it
// cannot; always cut on a whole character, and what is kept survives a save and a load.
TEST_P(ValueCut, KeepsTheLongestStartThatFitsOnAWholeCharacter) {
    Settings settings;
    settings.Set(storage::kSaveFolder, GetParam().value);
    EXPECT_EQ(settings.Get(storage::kSaveFolder), GetParam().kept);

    TempFolder folder;
    const std::string path = folder.path() + "Vistrel_config.ini";
    ASSERT_TRUE(storage::SaveSettings(path, settings));
    Settings loaded;
    ASSERT_EQ(storage::LoadSettings(path, loaded), storage::LoadOutcome::kLoaded);
    EXPECT_EQ(loaded.Get(storage::kSaveFolder), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ValueCut,
    testing::Values(
        CutCase{"two_byte_characters", Repeat("\xC3\xA9", 150), Repeat("\xC3\xA9", 99)},
        CutCase{"odd_start_fills_all_199_bytes", "a" + Repeat("\xC3\xA9", 150), "a" + Repeat("\xC3\xA9", 99)},
        CutCase{"four_byte_characters", Repeat("\xF0\x9F\x93\xB7", 60), Repeat("\xF0\x9F\x93\xB7", 49)},
        CutCase{"three_byte_characters_never_split", "ab" + Repeat("\xE2\x82\xAC", 80),
                "ab" + Repeat("\xE2\x82\xAC", 65)},
        CutCase{"japanese_counts_two_bytes_until_a_latin_letter_past_the_cut", Repeat("耳", 150) + "\xC3\xA9",
                Repeat("耳", 99)},
        CutCase{"japanese_after_a_latin_letter_counts_three_bytes", "\xC3\xA9" + Repeat("耳", 150),
                "\xC3\xA9" + Repeat("耳", 65)},
        CutCase{"bytes_that_are_not_utf8_become_question_marks", "/a\xFF\xC3/",
                "/a?"
                "?/"}),
    [](const testing::TestParamInfo<CutCase>& row) { return std::string(row.param.name); });

// The CP932 bytes of "燿、" (E0 A0 81 41) happen to be well-formed UTF-8. With every other value in
// ASCII the whole CP932 file would be read back as UTF-8, so it is written in UTF-8.
TEST(SaveSettingsEncoding, Cp932TextThatWouldReadAsUtf8IsWrittenAsUtf8) {
    TempFolder folder;
    const std::string path = folder.path() + "Vistrel_config.ini";
    Settings saved;
    for (int k = 0; k < 10; ++k) saved.Set(storage::kRef0Text + k, "ref");
    saved.Set(storage::kRef0Text + 2, "燿、");
    ASSERT_TRUE(storage::SaveSettings(path, saved));
    EXPECT_NE(ReadFileBytes(path).find("\nref2 text:燿、\n"), std::string::npos);
    Settings loaded;
    ASSERT_EQ(storage::LoadSettings(path, loaded), storage::LoadOutcome::kLoaded);
    EXPECT_EQ(loaded.Get(storage::kRef0Text + 2), "燿、");
}

// A file of an existing installation: CP932 with a Japanese save folder.
TEST(LoadSettingsEncoding, Cp932FileWithAJapaneseFolderReadsAsCp932) {
    TempFolder folder;
    const std::string path = folder.path() + "Vistrel_config.ini";
    WriteFileBytes(path, "SaveFolder:/home/" + storage::Utf8ToCp932("山田") +
                             "/\r\nref0 text:" + storage::Utf8ToCp932("耳鼻") + "\r\n");
    Settings settings;
    ASSERT_EQ(storage::LoadSettings(path, settings), storage::LoadOutcome::kLoaded);
    EXPECT_EQ(settings.Get(storage::kSaveFolder), "/home/山田/");
    EXPECT_EQ(settings.Get(storage::kRef0Text), "耳鼻");
}

TEST(LoadSettingsEncoding, Utf8FileReadsAsUtf8) {
    TempFolder folder;
    const std::string path = folder.path() + "Vistrel_config.ini";
    WriteFileBytes(path, "SaveFolder:/home/jos\xC3\xA9/\nref0 text:耳鼻\n");
    Settings settings;
    ASSERT_EQ(storage::LoadSettings(path, settings), storage::LoadOutcome::kLoaded);
    EXPECT_EQ(settings.Get(storage::kSaveFolder), "/home/jos\xC3\xA9/");
    EXPECT_EQ(settings.Get(storage::kRef0Text), "耳鼻");
}

}  // namespace
