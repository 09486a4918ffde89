// The UIDs of the archive's objects: roots the clinic may set, the seed kept in the data folder, study and
// series UIDs that are the same for every capture of an examination day and examination across restarts, and
// instance UIDs that never repeat.
#include "dicom/uid_root.h"
#include "dicom/uid_seed.h"
#include "dicom/uids.h"

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include <dcmtk/dcmdata/dcvrui.h>
#include <gtest/gtest.h>

#include "dicom/dicom_support.h"

namespace {

using dicom::Bits128;
using dicom::UidMaker;
using dicom::UidSeed;
using dicom_test::TempFolder;

storage::CaptureTime At(int year, int month, int day, int hour, int minute, int second) {
    return {year, month, day, hour, minute, second};
}

// The 128 bits a decimal number stands for, most significant byte first (the number must fit).
Bits128 BitsOfDecimal(const std::string& digits) {
    Bits128 bits{};
    for (char digit : digits) {
        unsigned carry = static_cast<unsigned>(digit - '0');
        for (int i = 15; i >= 0; --i) {
            const unsigned value = bits[i] * 10u + carry;
            bits[i] = static_cast<unsigned char>(value & 0xFF);
            carry = value >> 8;
        }
        EXPECT_EQ(carry, 0u) << digits << " does not fit in 128 bits";
    }
    return bits;
}

bool DcmtkAcceptsUid(const std::string& uid) {
    return DcmUniqueIdentifier::checkStringValue(OFString(uid.c_str()), "1").good();
}

// The 128 bits behind a UID made under `root`, after checking its shape.
Bits128 UuidOf(const std::string& uid, const std::string& root) {
    EXPECT_LE(uid.size(), 64u) << uid;
    EXPECT_TRUE(DcmtkAcceptsUid(uid)) << uid;
    EXPECT_EQ(uid.rfind(root + ".", 0), 0u) << uid << " is not under " << root;
    const std::string suffix = uid.substr(std::min(uid.size(), root.size() + 1));
    EXPECT_FALSE(suffix.empty());
    EXPECT_EQ(suffix.find_first_not_of("0123456789"), std::string::npos) << uid;
    EXPECT_FALSE(suffix.size() > 1 && suffix[0] == '0') << uid;
    return BitsOfDecimal(suffix);
}

UidMaker MakerOf(const std::string& root, const UidSeed& seed) {
    std::string error;
    std::optional<UidMaker> maker = UidMaker::Make(root, seed, error);
    EXPECT_TRUE(maker.has_value()) << error;
    return *maker;
}

TEST(UidNumbers, DecimalOf128BitsAgreesWithKnownValues) {
    struct Case {
        Bits128 bits;
        const char* decimal;
    };
    Bits128 one{};
    one[15] = 1;
    Bits128 twoTo120{};
    twoTo120[0] = 1;
    Bits128 all{};
    all.fill(0xFF);
    Bits128 mixed{};
    mixed[14] = 0x01;
    mixed[15] = 0x00;  // 256
    for (const Case& c : {Case{Bits128{}, "0"}, Case{one, "1"}, Case{mixed, "256"},
                          Case{twoTo120, "1329227995784915872903807060280344576"},
                          Case{all, "340282366920938463463374607431768211455"}}) {
        EXPECT_EQ(dicom::DecimalOf128Bits(c.bits), c.decimal);
        EXPECT_EQ(BitsOfDecimal(c.decimal), c.bits) << c.decimal;
    }
}

TEST(UidRoots, ValidRootsAreTakenAndInvalidOnesRefusedWithAReason) {
    struct Case {
        std::string root;
        bool valid;
        const char* reasonMentions;
    };
    const std::string longest = "1.2.826.0.1.3680043.1234";  // 24 characters: 24 + 1 + 39 = 64
    const Case cases[] = {
        {"2.25", true, ""},
        {"1.2.826.0.1.3680043", true, ""},
        {"1.0.3", true, ""},
        {longest, true, ""},
        {longest + "5", false, "characters"},
        {"", false, "empty"},
        {"1.2.3.", false, "empty component"},
        {".1.2", false, "empty component"},
        {"1..2", false, "empty component"},
        {"1.02.3", false, "leading zero"},
        {"00.1", false, "leading zero"},
        {"1.2a.3", false, "digits and dots"},
        {"1.2 .3", false, "digits and dots"},
        {"1,2,3", false, "digits and dots"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("root \"" + c.root + "\"");
        const std::string problem = dicom::UidRootProblem(c.root);
        std::string error;
        const std::optional<UidMaker> maker = UidMaker::Make(c.root, UidSeed{}, error);
        EXPECT_EQ(problem.empty(), c.valid) << problem;
        EXPECT_EQ(maker.has_value(), c.valid);
        EXPECT_EQ(error, problem);
        if (!c.valid) {
            EXPECT_NE(problem.find(c.reasonMentions), std::string::npos) << problem;
        }
        if (c.valid && !c.root.empty()) {
            // The longest UID the root can carry still passes DCMTK's own check.
            EXPECT_TRUE(DcmtkAcceptsUid(c.root + ".340282366920938463463374607431768211455"));
        }
    }
    EXPECT_EQ(dicom::EffectiveUidRoot(""), "2.25");
    EXPECT_EQ(dicom::EffectiveUidRoot("1.2.3"), "1.2.3");
}

TEST(UidMaker, UidsUnderEachRootFitAndCarryTheirUuidVersion) {
    UidSeed seed{};
    ASSERT_TRUE(dicom::RandomBytes(seed));
    for (const std::string root : {"2.25", "1.2.826.0.1.3680043", "1.2.826.0.1.3680043.1234"}) {
        SCOPED_TRACE(root);
        const UidMaker maker = MakerOf(root, seed);
        const storage::CaptureTime start = At(2024, 6, 15, 10, 30, 45);
        for (const std::string& uid :
             {maker.StudyUid("00001234", start), maker.SeriesUid("00001234", start)}) {
            const Bits128 uuid = UuidOf(uid, root);
            EXPECT_EQ(uuid[6] >> 4, 8) << "a name-based UUID: " << uid;
            EXPECT_EQ(uuid[8] >> 6, 2) << uid;
        }
        for (int i = 0; i < 50; ++i) {
            const std::string uid = maker.FreshInstanceUid();
            const Bits128 uuid = UuidOf(uid, root);
            EXPECT_EQ(uuid[6] >> 4, 4) << "a random UUID: " << uid;
            EXPECT_EQ(uuid[8] >> 6, 2) << uid;
        }
    }
}

TEST(UidMaker, StudyIsThePatientsDayAndSeriesTheExaminationAcrossRestarts) {
    TempFolder data;
    ASSERT_FALSE(data.path().empty());
    const storage::CaptureTime morning = At(2024, 6, 15, 9, 5, 0);
    const storage::CaptureTime afternoon = At(2024, 6, 15, 15, 40, 12);
    const storage::CaptureTime nextDay = At(2024, 6, 16, 9, 5, 0);

    // First run: the seed is made.
    const dicom::UidSeedResult first = dicom::LoadOrCreateUidSeed(data.path());
    ASSERT_TRUE(first.seed) << first.error;
    const UidMaker before = MakerOf("2.25", *first.seed);
    // Second run: the same seed is read back, and so the same UIDs come out.
    const dicom::UidSeedResult second = dicom::LoadOrCreateUidSeed(data.path());
    ASSERT_TRUE(second.seed) << second.error;
    EXPECT_EQ(*second.seed, *first.seed);
    const UidMaker after = MakerOf("2.25", *second.seed);

    EXPECT_EQ(after.StudyUid("00001234", morning), before.StudyUid("00001234", morning));
    EXPECT_EQ(after.SeriesUid("00001234", morning), before.SeriesUid("00001234", morning));
    // Two examinations of one day: one study, two series.
    EXPECT_EQ(after.StudyUid("00001234", afternoon), before.StudyUid("00001234", morning));
    EXPECT_NE(after.SeriesUid("00001234", afternoon), before.SeriesUid("00001234", morning));
    // Another day, another patient: other studies and series.
    EXPECT_NE(after.StudyUid("00001234", nextDay), before.StudyUid("00001234", morning));
    EXPECT_NE(after.StudyUid("00001235", morning), before.StudyUid("00001234", morning));
    EXPECT_NE(after.SeriesUid("00001235", morning), before.SeriesUid("00001234", morning));
    // A study UID is never a series UID.
    EXPECT_NE(after.StudyUid("00001234", morning), after.SeriesUid("00001234", morning));

    // Another installation (another seed) gives the same examination other UIDs.
    TempFolder otherData;
    const dicom::UidSeedResult other = dicom::LoadOrCreateUidSeed(otherData.path());
    ASSERT_TRUE(other.seed) << other.error;
    EXPECT_NE(*other.seed, *first.seed);
    EXPECT_NE(MakerOf("2.25", *other.seed).StudyUid("00001234", morning),
              before.StudyUid("00001234", morning));

    // The seed file holds 32 hexadecimal digits and a newline, and nothing else was left in the folder.
    const std::string text = dicom_test::ReadBytes(dicom::UidSeedPath(data.path()));
    EXPECT_EQ(text.size(), 33u);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), 32u);
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data.path())) {
        EXPECT_EQ(entry.path().filename(), "dicom_uid_seed");
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

TEST(UidMaker, InstanceUidsNeverRepeat) {
    UidSeed seed{};
    ASSERT_TRUE(dicom::RandomBytes(seed));
    const UidMaker maker = MakerOf("2.25", seed);
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(maker.FreshInstanceUid());
    EXPECT_EQ(seen.size(), 2000u);
    EXPECT_EQ(seen.count(""), 0u);
}

TEST(UidSeed, ADamagedSeedFileIsReportedAndLeftAsItIs) {
    const std::string valid = "00112233445566778899aabbccddeeff\n";
    const std::string cases[] = {
        "",
        "00112233445566778899aabbccddeeff",     // newline missing
        "00112233445566778899aabbccddeef\n",    // a digit missing
        "00112233445566778899aabbccddeeff0\n",  // a digit too many
        "00112233445566778899AABBCCDDEEFF\n",   // not as the program writes it
        "0011223344556677889Xaabbccddeeff\n",
        valid + "\n",
    };
    for (const std::string& content : cases) {
        SCOPED_TRACE("seed file \"" + content + "\"");
        TempFolder data;
        const std::string path = dicom::UidSeedPath(data.path());
        ASSERT_TRUE(dicom_test::WriteBytes(path, content));
        const dicom::UidSeedResult result = dicom::LoadOrCreateUidSeed(data.path());
        EXPECT_FALSE(result.seed);
        EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
        EXPECT_NE(result.error.find("damaged"), std::string::npos) << result.error;
        EXPECT_EQ(dicom_test::ReadBytes(path), content);
    }
    // The valid form is read as it stands.
    TempFolder data;
    ASSERT_TRUE(dicom_test::WriteBytes(dicom::UidSeedPath(data.path()), valid));
    const dicom::UidSeedResult result = dicom::LoadOrCreateUidSeed(data.path());
    ASSERT_TRUE(result.seed) << result.error;
    EXPECT_EQ((*result.seed)[0], 0x00);
    EXPECT_EQ((*result.seed)[1], 0x11);
    EXPECT_EQ((*result.seed)[15], 0xFF);
}

TEST(UidSeed, ASeedThatCannotBeReadOrWrittenIsReported) {
    TempFolder data;
    // A folder standing at the seed's name cannot be read; nothing replaces it.
    const std::string path = dicom::UidSeedPath(data.path());
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    dicom::UidSeedResult result = dicom::LoadOrCreateUidSeed(data.path());
    EXPECT_FALSE(result.seed);
    EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("cannot be read"), std::string::npos) << result.error;
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // A data folder that is not there: the new seed cannot be kept, so none is given.
    const std::string missing = data.path() + "missing/";
    result = dicom::LoadOrCreateUidSeed(missing);
    EXPECT_FALSE(result.seed);
    EXPECT_NE(result.error.find(missing + "dicom_uid_seed"), std::string::npos) << result.error;
}

}  // namespace
