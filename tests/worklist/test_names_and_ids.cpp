// How worklist names are shown and which worklist IDs can be capture IDs.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "worklist/japanese_text.h"
#include "worklist/patient_id_check.h"
#include "worklist/person_name.h"

namespace {

// Feeds fixed strings to the name formatter, the capture ID check and the Japanese decoder and
// compares what comes back with the expected values. Each table is made of a row struct, a fixture
// parameterised on it, one test body and an instantiation that turns the row's name into the end
// of the test's name. A new case is therefore a new row, and rows share no state. A last plain
// test covers which character sets count as Japanese.
struct NameCase {
    const char* name;
    std::string personName;
    std::string shown;
};

class ReadableNames : public testing::TestWithParam<NameCase> {};

TEST_P(ReadableNames, ShowTheGroupsAndComponentsReadably) {
    EXPECT_EQ(worklist::ReadableName(GetParam().personName), GetParam().shown);
}

// The first group present leads and the rest follow in parentheses, joined by " / ". The fourth
// component moves to the front, so "Doe^John^Quincy^Dr.^Jr." becomes "Dr. Doe John Quincy Jr.".
// The literal with \x1b is split in two because the e after it would otherwise be read as another
// hex digit of the escape.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadableNames,
    testing::Values(NameCase{"family_and_given", "Doe^John", "Doe John"},
                    NameCase{"all_three_groups", "Yamada^Tarou=山田^太郎=やまだ^たろう",
                             "Yamada Tarou (山田 太郎 / やまだ たろう)"},
                    NameCase{"ideographic_leads_without_alphabetic", "=山田^太郎=やまだ^たろう",
                             "山田 太郎 (やまだ たろう)"},
                    NameCase{"prefix_middle_suffix", "Doe^John^Quincy^Dr.^Jr.", "Dr. Doe John Quincy Jr."},
                    NameCase{"empty_components_left_out", "Doe^^^^", "Doe"},
                    NameCase{"padding_trimmed", "Doe ^John ", "Doe John"}, NameCase{"empty", "", ""},
                    NameCase{"control_characters_and_bad_bytes_shown_as_question_marks",
                             "Do\x1b"
                             "e^J\xffohn",
                             "Do?e J?ohn"}),
    [](const testing::TestParamInfo<NameCase>& row) { return std::string(row.param.name); });

struct IdCase {
    const char* name;
    std::string worklistId;
    bool choosable;
    int id;
    // A fragment searched for in the check's reason, so the wording around it can change without
    // breaking the row.
    std::string reason;
};

class CaptureIds : public testing::TestWithParam<IdCase> {};

TEST_P(CaptureIds, FollowTheKeypadsRule) {
    const worklist::CaptureIdCheck check = worklist::CheckCaptureId(GetParam().worklistId);
    EXPECT_EQ(check.choosable, GetParam().choosable);
    EXPECT_EQ(check.id, GetParam().id);
    EXPECT_NE(check.reason.find(GetParam().reason), std::string::npos) << check.reason;
    // A reason is given exactly when the ID is refused.
    EXPECT_EQ(check.reason.empty(), GetParam().choosable) << check.reason;
}

// The limit counts characters, not the number's size: "012345678" is refused although its value
// has eight digits. Leading zeros within the limit are accepted but drop out of the number, so
// "00012345" gives 12345. Refused rows expect an id of 0.
INSTANTIATE_TEST_SUITE_P(
    Values, CaptureIds,
    testing::Values(IdCase{"eight_digits", "98765432", true, 98765432, ""},
                    IdCase{"leading_zeros_as_typed", "00012345", true, 12345, ""},
                    IdCase{"short", "4711", true, 4711, ""},
                    IdCase{"nine_digits", "123456789", false, 0, "more than eight digits"},
                    IdCase{"ten_digits", "1234567890", false, 0, "more than eight digits"},
                    IdCase{"nine_with_leading_zero", "012345678", false, 0, "more than eight digits"},
                    IdCase{"letters", "AB123456", false, 0, "other than digits"},
                    IdCase{"inner_blank", "1234 567", false, 0, "other than digits"},
                    IdCase{"sign", "-1234", false, 0, "other than digits"},
                    IdCase{"empty", "", false, 0, "no patient ID"}),
    [](const testing::TestParamInfo<IdCase>& row) { return std::string(row.param.name); });

// Japanese values decoded here (the C library's iconv has no ISO 2022 IR 87 or IR 13 by those names).
struct JapaneseCase {
    const char* name;
    std::string charset;
    std::string bytes;
    // Holds nullopt where decoding must fail as a whole instead of returning the part read so far.
    std::optional<std::string> utf8;
};

class JapaneseValues : public testing::TestWithParam<JapaneseCase> {};

TEST_P(JapaneseValues, DecodeThroughTheirCodeExtensions) {
    ASSERT_TRUE(worklist::IsJapaneseCharacterSet(GetParam().charset));
    EXPECT_EQ(worklist::DecodeJapanese(GetParam().bytes, GetParam().charset), GetParam().utf8);
}

// ESC $ B switches to two-byte characters, so the four bytes ";3ED" become the two characters 山田.
// ESC ( B or ESC ( J switches back before each ^ or =, which keeps those delimiters single bytes.
// The last row ends after one byte of a pair.
INSTANTIATE_TEST_SUITE_P(
    Values, JapaneseValues,
    testing::Values(
        JapaneseCase{"ir87_name_groups", "\\ISO 2022 IR 87",
                     "Yamada^Tarou=\x1b$B;3ED\x1b(B^\x1b$BB@O:\x1b(B=\x1b$B$d$^$@\x1b(B^\x1b$B$?$m$&\x1b(B",
                     "Yamada^Tarou=山田^太郎=やまだ^たろう"},
        JapaneseCase{"ir13_katakana_with_ir87", "ISO 2022 IR 13\\ISO 2022 IR 87",
                     "\xd4\xcf\xc0\xde^\xc0\xdb\xb3=\x1b$B;3ED\x1b(J^\x1b$BB@O:\x1b(J",
                     "ﾔﾏﾀﾞ^ﾀﾛｳ=山田^太郎"},
        JapaneseCase{"single_byte_ir13", "ISO_IR 13", "\xd4\xcf\xc0\xde", "ﾔﾏﾀﾞ"},
        JapaneseCase{"unknown_escape", "\\ISO 2022 IR 87", "\x1b$)CAB", std::nullopt},
        JapaneseCase{"two_byte_set_cut_off", "\\ISO 2022 IR 87", "\x1b$B;", std::nullopt}),
    [](const testing::TestParamInfo<JapaneseCase>& row) { return std::string(row.param.name); });

TEST(JapaneseCharacterSets, OnlyJapaneseSetsAreDecodedHere) {
    EXPECT_FALSE(worklist::IsJapaneseCharacterSet(""));
    EXPECT_FALSE(worklist::IsJapaneseCharacterSet("ISO_IR 100"));
    EXPECT_FALSE(worklist::IsJapaneseCharacterSet("ISO_IR 192"));
    EXPECT_FALSE(worklist::IsJapaneseCharacterSet("ISO 2022 IR 6\\ISO 2022 IR 149"));  // Korean: DCMTK's
    // The first value is not Japanese here, so looking at that one alone would not be enough.
    EXPECT_TRUE(worklist::IsJapaneseCharacterSet("ISO 2022 IR 6\\ISO 2022 IR 87"));
    EXPECT_TRUE(worklist::IsJapaneseCharacterSet("\\ISO 2022 IR 87\\ISO 2022 IR 159"));
}

}  // namespace
