/*
 * Checks the audit log on real files: lines are appended through AuditLog, read back raw, split by
 * LogLines, and compared once AfterStamp has checked and cut off the time. The expected lines fix
 * the format: stamp, action, old path, new path, old ID and new ID, parted by tabs, with a dash
 * for what is absent. AuditedCaptureOf is checked apart from the log, as a mapping from a path to
 * a relative path and an ID. The failure test changes the process's file size limit and a signal
 * handler, and puts both back before it asserts.
 */
#include "storage/audit_log.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace {

using storage::AuditedCaptureOf;
using storage::AuditLog;

std::vector<std::string> LogLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The part after the time stamp ("YYYY-MM-DD hh:mm:ss" and a tab), which the test cannot know to the second.
std::string AfterStamp(const std::string& line) {
    // A 'd' stands for one digit and every other character for itself: 20 characters with the tab.
    const std::string shape = "dddd-dd-dd dd:dd:dd\t";
    bool stamped = line.size() >= shape.size();
    // Stops at the first mismatch; a line shorter than the shape never enters the loop, so line[i]
    // stays in range.
    for (std::size_t i = 0; stamped && i < shape.size(); ++i)
        stamped = shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0 : line[i] == shape[i];
    // Returned as text instead of asserted here, so the caller's comparison fails and shows the
    // whole line.
    if (!stamped) return "<no time stamp: " + line + ">";
    return line.substr(shape.size());
}

TEST(AuditLog, IsNamedInTheDataFolder) {
    EXPECT_EQ(AuditLog("/var/lib/vistrel/").Path(), "/var/lib/vistrel/Vistrel_audit.log");
    EXPECT_EQ(AuditLog("/var/lib/vistrel").Path(), "/var/lib/vistrel/Vistrel_audit.log");
}

TEST(AuditLog, OneTabSeparatedLinePerActionAppendedAcrossInstances) {
    TempFolder folder;
    // This instance is gone after the statement, so the next one has only the file on disk to
    // continue from.
    ASSERT_TRUE(AuditLog(folder.path()).Append("delete", "2024/0000123420240615103045.jpg", "", 1234, 1234));
    {
        AuditLog later(folder.path());  // a later run of the program
        ASSERT_TRUE(later.Append("change-id", "2024/0000123420240615103045.jpg",
                                 "2024/0000567820240615103045.jpg", 1234, 5678));
        // The ID columns are padded on their own: 123456 becomes 00123456 although the file name
        // keeps its six digits.
        ASSERT_TRUE(later.Append("reference", "2019/12345620190101120000.jpg",
                                 "2019/9000000020190101120000.jpg", 123456, 90000000));
    }
    const std::vector<std::string> lines = LogLines(ReadFileBytes(folder.path() + "Vistrel_audit.log"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(AfterStamp(lines[0]), "delete\t2024/0000123420240615103045.jpg\t-\t00001234\t00001234");
    EXPECT_EQ(
        AfterStamp(lines[1]),
        "change-id\t2024/0000123420240615103045.jpg\t2024/0000567820240615103045.jpg\t00001234\t00005678");
    EXPECT_EQ(
        AfterStamp(lines[2]),
        "reference\t2019/12345620190101120000.jpg\t2019/9000000020190101120000.jpg\t00123456\t90000000");
}

// A line without an ID (the new side of a delete) must not read as patient 0, a patient like any other.
TEST(AuditLog, NoIdIsADashAndPatientZeroIsEightZeros) {
    TempFolder folder;
    AuditLog log(folder.path());
    ASSERT_TRUE(log.Append("delete", "2024/0000000020240615103045.jpg", "", 0, std::nullopt));
    ASSERT_TRUE(log.Append("delete-failed", "2024/photo.jpg", "", std::nullopt, std::nullopt));
    const std::vector<std::string> lines = LogLines(ReadFileBytes(log.Path()));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(AfterStamp(lines[0]), "delete\t2024/0000000020240615103045.jpg\t-\t00000000\t-");
    EXPECT_EQ(AfterStamp(lines[1]), "delete-failed\t2024/photo.jpg\t-\t-\t-");
}

// fullPath goes in; relativePath and id must come out. An empty id means no ID could be read,
// while the path is still given.
struct NamedCapture {
    const char* name;
    std::string fullPath;
    std::string relativePath;
    std::optional<int> id;
};

TEST(AuditLog, ACaptureIsNamedByItsYearFolderAndNameInBothNameForms) {
    // Names hold an ID and a 14-digit time: 22 digits give an eight-digit ID, 20 digits a
    // six-digit one, and the 18 digits of "123420240615103045" give none. The bare name has a
    // readable 22 digits but no year folder, and gets no ID either.
    const std::vector<NamedCapture> cases = {
        {"a current name", "/home/clinic/gazou/2024/0000123420240615103045.jpg",
         "2024/0000123420240615103045.jpg", 1234},
        {"an older six-digit name keeps its folder whole", "/home/clinic/gazou/2019/12345620190101120000.jpg",
         "2019/12345620190101120000.jpg", 123456},
        {"an older name below a one-letter save folder", "/g/2019/00012320190101120000.wmv",
         "2019/00012320190101120000.wmv", 123},
        {"patient 0", "/data/gazou/2024/0000000020240615103045.jpg", "2024/0000000020240615103045.jpg", 0},
        {"a reference copy", "/data/gazou/2024/9300000020240615103045.JPG", "2024/9300000020240615103045.JPG",
         93000000},
        {"a temporary recording", "/data/gazou/2024/0000123421240615103045.wmv",
         "2024/0000123421240615103045.wmv", 1234},
        {"a name the capture grammar does not read", "/data/gazou/2024/photo.jpg", "2024/photo.jpg",
         std::nullopt},
        {"digits of another length", "/data/gazou/2024/123420240615103045.jpg", "2024/123420240615103045.jpg",
         std::nullopt},
        {"a relative path as the data file holds it", "2024/0000123420240615103045.jpg",
         "2024/0000123420240615103045.jpg", 1234},
        {"a bare name", "0000123420240615103045.jpg", "0000123420240615103045.jpg", std::nullopt},
    };
    for (const NamedCapture& c : cases) {
        SCOPED_TRACE(c.name);
        const storage::AuditedCapture capture = AuditedCaptureOf(c.fullPath);
        EXPECT_EQ(capture.relativePath, c.relativePath);
        EXPECT_EQ(capture.id, c.id);
    }
}

TEST(AuditLog, LocalTimeOfTheAction) {
    TempFolder folder;
    // The stamp has whole seconds, so the two readings around the call bracket it even when the
    // second changes meanwhile.
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(AuditLog(folder.path()).Append("delete", "2024/0000123420240615103045.jpg", "", 1, 1));
    const std::time_t after = std::time(nullptr);
    const std::string line = ReadFileBytes(folder.path() + "Vistrel_audit.log");
    std::tm tm{};
    ASSERT_NE(strptime(line.c_str(), "%Y-%m-%d %H:%M:%S", &tm), nullptr) << line;
    // Lets mktime find out whether daylight time applies; the 0 left by tm{} would claim standard
    // time and be an hour off in summer.
    tm.tm_isdst = -1;
    const std::time_t written = std::mktime(&tm);
    EXPECT_GE(written, before);
    EXPECT_LE(written, after);
}

TEST(AuditLog, BytesOfTheFolderAndNamesSurviveAndControlCharactersCannotSplitALine) {
    TempFolder base;
    const std::string dataFolder = base.path() + "\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf caf\xc3\xa9/";
    std::filesystem::create_directories(dataFolder);
    AuditLog log(dataFolder);
    ASSERT_TRUE(log.Append("reference", "2024/\xe5\x8f\x82\xe7\x85\xa7.jpg", "a\tb\nc", 1, 2));
    const std::string text = ReadFileBytes(dataFolder + "Vistrel_audit.log");
    const std::vector<std::string> lines = LogLines(text);
    ASSERT_EQ(lines.size(), 1u);
    // Tab and line feed become the visible text \x09 and \x0a, while the bytes above 0x7f pass
    // unchanged.
    EXPECT_EQ(AfterStamp(lines[0]),
              "reference\t2024/\xe5\x8f\x82\xe7\x85\xa7.jpg\ta\\x09b\\x0ac\t00000001\t00000002");
}

TEST(AuditLog, AFailedWriteIsReported) {
    TempFolder folder;
    // The log does not create its folder, so a missing one is a failure.
    EXPECT_FALSE(AuditLog(folder.path() + "missing/").Append("delete", "2024/x.jpg", "", 1, 1));
    if (::geteuid() != 0) {  // root writes through a read-only mode
        ::chmod(folder.path().c_str(), 0555);
        // The folder gets its write permission back right after this, as the next block appends in
        // it.
        EXPECT_FALSE(AuditLog(folder.path()).Append("delete", "2024/x.jpg", "", 1, 1));
        ::chmod(folder.path().c_str(), 0755);
    }
    {
        // A disk without room for one more line: the write itself fails, and no part of the line stays. The
        // file size limit stands in for the full disk (SIGXFSZ ignored, so the write returns EFBIG).
        AuditLog log(folder.path());
        // The log needs one whole line first: its size becomes the limit.
        ASSERT_TRUE(log.Append("delete", "2024/x.jpg", "", 1, 1));
        const auto size = std::filesystem::file_size(log.Path());
        rlimit unlimited{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered; the hard one stays, so the process may raise it again
        // without privileges.
        rlimit full = unlimited;
        full.rlim_cur = static_cast<rlim_t>(size);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
        // Kept in a variable so that limit and handler are restored before any assertion prints,
        // as that output may go to a file under the same limit.
        const bool appended = log.Append("delete", "2024/y.jpg", "", 2, 2);
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        std::signal(SIGXFSZ, handler);
        EXPECT_FALSE(appended);
        EXPECT_EQ(std::filesystem::file_size(log.Path()), size);
    }
    if (std::filesystem::exists("/dev/full")) {
        // A link at the log's name is refused, never written through.
        TempFolder linked;
        std::filesystem::create_symlink("/dev/full", linked.path() + "Vistrel_audit.log");
        EXPECT_FALSE(AuditLog(linked.path()).Append("delete", "2024/x.jpg", "", 1, 1));
    }
}

}  // namespace
