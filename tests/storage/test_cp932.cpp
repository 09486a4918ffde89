/*
 * Checks the conversion between CP932 and UTF-8 in both directions and the cutting of CP932 text
 * to a byte limit. Valid text must survive the round trip byte for byte. What cannot be converted
 * is replaced piece by piece, by U+FFFD on the way to UTF-8 and by a question mark on the way to
 * CP932, and the text around it stays.
 */
#include "storage/cp932.h"

#include <gtest/gtest.h>

namespace {

struct ConversionCase {
    const char* name;
    std::string cp932;
    std::string utf8;
};

// Pairs that must convert exactly both ways: the default category names are stored this way on disk.
class Cp932RoundTrip : public testing::TestWithParam<ConversionCase> {};

TEST_P(Cp932RoundTrip, ConvertsBothWays) {
    EXPECT_EQ(storage::Cp932ToUtf8(GetParam().cp932), GetParam().utf8);
    EXPECT_EQ(storage::Utf8ToCp932(GetParam().utf8), GetParam().cp932);
}

// In the last row the second byte of the wide blank is 0x40, the ASCII code of @, so a byte has no
// meaning without the one before it.
INSTANTIATE_TEST_SUITE_P(
    Texts, Cp932RoundTrip,
    testing::Values(ConversionCase{"plain_ascii_is_unchanged", "640,480", "640,480"},
                    ConversionCase{"empty_text", "", ""},
                    ConversionCase{"ear_normal_with_full_width_colon", "\x8e\xa8\x81\x46\x90\xb3\x8f\xed",
                                   "耳：正常"},
                    ConversionCase{"full_width_digit", "\x82\xbb\x82\xcc\x91\xbc\x82\x51", "その他２"},
                    ConversionCase{"second_byte_in_ascii_range", "a\x81\x40z", "a　z"}),
    [](const testing::TestParamInfo<ConversionCase>& row) { return std::string(row.param.name); });

struct InvalidCase {
    const char* name;
    std::string cp932;
    std::string utf8;
};

class Cp932Invalid : public testing::TestWithParam<InvalidCase> {};

// Damaged configuration files must read without loss of the valid text around the bad bytes.
TEST_P(Cp932Invalid, BadBytesBecomeReplacementCharacters) {
    EXPECT_EQ(storage::Cp932ToUtf8(GetParam().cp932), GetParam().utf8);
}

// The literal is split after ff because c and d are hex digits and would be read into the escape.
// A blank, 0x20, cannot be a second byte, so 0x81 is replaced alone and the blank is kept.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Cp932Invalid,
    testing::Values(InvalidCase{"undefined_byte_ff",
                                "ab\xff"
                                "cd",
                                "ab\uFFFDcd"},
                    InvalidCase{"lead_byte_cut_off_at_the_end", "ab\x8e", "ab\uFFFD"},
                    InvalidCase{"lead_byte_before_a_blank_keeps_the_blank", "\x81 x", "\uFFFD x"},
                    InvalidCase{"two_bad_bytes_in_a_row", "\x80\xff", "\uFFFD\uFFFD"}),
    [](const testing::TestParamInfo<InvalidCase>& row) { return std::string(row.param.name); });

TEST(Utf8ToCp932, UnmappableCharacterBecomesOneQuestionMark) {
    // Four bytes of UTF-8 form one character here and so give one mark, not four.
    EXPECT_EQ(storage::Utf8ToCp932("a\xF0\x9F\x98\x80z"), "a?z");  // an emoji has no CP932 form
}

TEST(Utf8ToCp932, InvalidUtf8BecomesQuestionMark) {
    // C3 opens a two-byte sequence that the end of the text cuts off.
    EXPECT_EQ(storage::Utf8ToCp932("a\xC3"), "a?");
    EXPECT_EQ(storage::Utf8ToCp932("\xFF"
                                   "b"),
              "?b");
}

TEST(Utf8ToCp932, LongTextConvertsCompletely) {
    std::string utf8;
    std::string cp932;
    // The character takes three bytes in UTF-8 and two in CP932, so 15000 bytes must become 10000
    // and return whole; a cut at some buffer size would show.
    for (int i = 0; i < 5000; ++i) {
        utf8 += "耳";
        cp932 += "\x8e\xa8";
    }
    EXPECT_EQ(storage::Utf8ToCp932(utf8), cp932);
    EXPECT_EQ(storage::Cp932ToUtf8(cp932), utf8);
}

struct TruncateCase {
    const char* name;
    std::string cp932;
    std::size_t maxBytes;
    std::string expected;
};

class TruncateCp932 : public testing::TestWithParam<TruncateCase> {};

TEST_P(TruncateCp932, CutsOnAWholeCharacter) {
    EXPECT_EQ(storage::TruncateCp932(GetParam().cp932, GetParam().maxBytes), GetParam().expected);
}

// Cut points are found by reading from the start. In 81 40 81 40 with limit 3, the third byte
// opens a character that ends past the limit, so two bytes remain.
INSTANTIATE_TEST_SUITE_P(
    Cuts, TruncateCp932,
    testing::Values(
        TruncateCase{"short_text_is_kept", "abc", 199, "abc"},
        TruncateCase{"ascii_cut_at_the_limit", "abcdef", 4, "abcd"},
        TruncateCase{"double_byte_character_across_the_limit_is_dropped", "ab\x8e\xa8", 3, "ab"},
        TruncateCase{"double_byte_character_ending_at_the_limit_is_kept", "ab\x8e\xa8z", 4, "ab\x8e\xa8"},
        TruncateCase{"ascii_range_second_byte_is_not_a_cut_point", "\x81\x40\x81\x40", 3, "\x81\x40"},
        TruncateCase{"half_width_katakana_is_one_byte", "\xb1\xb2\xb3", 2, "\xb1\xb2"},
        TruncateCase{"zero_limit", "abc", 0, ""}),
    [](const testing::TestParamInfo<TruncateCase>& row) { return std::string(row.param.name); });

}  // namespace
