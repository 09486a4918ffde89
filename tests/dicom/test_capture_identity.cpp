// Who and when a capture shows, read from its name with the program's own capture-name rules: the ID exactly
// as the name writes it, the capture's date and time, and nothing for names that are no capture's.
#include "dicom/capture_identity.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "dicom/dicom_dates.h"

namespace {

TEST(CaptureIdentity, NamesGiveTheirIdAndMoment) {
    struct Case {
        std::string path;
        std::optional<std::string> patientId;
        std::string dateTime;  // YYYYMMDDHHMMSS
    };
    const Case cases[] = {
        {"/home/room/gazou/2024/0000123420240615103045.jpg", "00001234", "20240615103045"},
        {"2024/0000123420240615103045.jpg", "00001234", "20240615103045"},
        {"/data/2023/1234567820231231235960.jpg", "12345678", "20231231235960"},
        {"/data/2024/0000000720240101000000.JPG", "00000007", "20240101000000"},
        {"/data/2024/0000123420240615103045.wmv", "00001234", "20240615103045"},
        // Six-digit IDs of older names, as a full and as a relative path.
        {"/home/room/gazou/2019/00123420190302081500.jpg", "001234", "20190302081500"},
        {"2019/00123420190302081500.jpg", "001234", "20190302081500"},
        // A temporary recording carries year + 100: its name does not give the capture's date.
        {"/data/2024/0000123421240615103045.wmv", std::nullopt, ""},
        // No capture's name.
        {"/data/2024/0000123420241315103045.jpg", std::nullopt, ""},  // month 13
        {"/data/2024/0000123420240615103045.png", std::nullopt, ""},
        {"/data/2024/00001234202406151030.jpg", std::nullopt, ""},
        {"/data/2024/00x0123420240615103045.jpg", std::nullopt, ""},
        {"/data/2024-0000123420240615103045.jpg", std::nullopt, ""},
        {"photo.jpg", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<dicom::CaptureIdentity> identity = dicom::IdentityOfCapture(c.path);
        ASSERT_EQ(identity.has_value(), c.patientId.has_value());
        if (!identity) continue;
        EXPECT_EQ(identity->patientId, *c.patientId);
        EXPECT_EQ(dicom::DicomDateTime(identity->time), c.dateTime);
        EXPECT_EQ(dicom::DicomDate(identity->time), c.dateTime.substr(0, 8));
        EXPECT_EQ(dicom::DicomTime(identity->time), c.dateTime.substr(8));
    }
}

}  // namespace
