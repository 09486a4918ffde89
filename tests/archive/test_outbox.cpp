// The outbox kept on disk: what is added, changed and removed reads back after a reopen, whatever a crash
// left at the end of the file.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/next_item.h"
#include "archive/outbox.h"
#include "archive/retry_delay.h"
#include "storage/temp_folder.h"

namespace {

using archive::ItemState;
using archive::NewItem;
using archive::Outbox;
using archive::OutboxItem;
using archive::WallClock;
using namespace std::chrono_literals;

// A fixed time that does not fall on a whole second: its last 123 milliseconds must survive the
// journal too, or the comparison of whole items after a reopen fails.
const WallClock::time_point kNow = WallClock::time_point(std::chrono::milliseconds(1'765'000'000'123));

// Builds the object path and the instance UID from the name as well, so "a" gives "dicom/a.dcm"
// and "1.2.3.a". Odd bytes in a name thus pass through three fields of the item.
NewItem Capture(const std::string& name) {
    return NewItem{name, "dicom/" + name + ".dcm", "1.2.840.10008.5.1.4.1.1.77.1.1.1", "1.2.3." + name,
                   "20261218093000"};
}

// Uses EXPECT because the ASSERT macros need a function that returns void. A failed open therefore
// comes back as null, and callers check for it before they go on.
std::unique_ptr<Outbox> OpenOrFail(const std::string& path) {
    std::string error;
    auto outbox = Outbox::Open(path, error);
    EXPECT_NE(outbox, nullptr) << error;
    return outbox;
}

std::vector<std::string> Captures(const Outbox& outbox) {
    std::vector<std::string> names;
    for (const OutboxItem& item : outbox.Items()) names.push_back(item.capture);
    return names;
}

std::size_t CountLines(const std::string& text) {
    std::size_t lines = 0;
    for (const char ch : text) lines += ch == '\n' ? 1 : 0;
    return lines;
}

class OutboxTest : public testing::Test {
protected:
    TempFolder folder;
    // Initialised from folder, so it has to be declared after it.
    std::string path = folder.path() + "outbox";
};

TEST_F(OutboxTest, ItemsReadBackInTheirOrderWithEveryByteOfTheirPaths) {
    // The journal holds a line per change, so line breaks, tabs and backslashes inside a name must
    // neither split a line nor be altered. The multibyte names check that bytes outside ASCII come
    // back as they were.
    const std::vector<std::string> names = {"2026/12/患者 0001/静止画 01.jpg", "back\\slash\ttab\rcr",
                                            "a\nline break", "plain.jpg"};
    std::vector<OutboxItem> added;
    {
        auto outbox = OpenOrFail(path);
        ASSERT_NE(outbox, nullptr);
        std::string error;
        for (const std::string& name : names) {
            auto item = outbox->Add(Capture(name), kNow, error);
            ASSERT_TRUE(item) << error;
            added.push_back(*item);
        }
        // Changes a copy, which reaches the outbox only through Update. Items 1 and 2 are changed
        // while 0 and 3 are not, so the comparison below also shows that an update keeps the
        // item's place and leaves its neighbours alone.
        OutboxItem failed = added[1];
        failed.state = ItemState::kFailed;
        failed.attempts = 2;
        failed.reason = "0xA700 Refused: Out of Resources\t(\\ 日本語)";
        failed.next_try = kNow + 10s;
        ASSERT_TRUE(outbox->Update(failed, error)) << error;
        added[1] = failed;
        OutboxItem sent = added[2];
        sent.state = ItemState::kAwaitingCommitment;
        sent.transaction_uid = "2.25.1234";
        ASSERT_TRUE(outbox->Update(sent, error)) << error;
        added[2] = sent;
    }
    // The first outbox was destroyed at the end of the block, so what is read here comes from the
    // file alone.
    auto reopened = OpenOrFail(path);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->Items(), added);
    EXPECT_EQ(reopened->skipped_lines(), 0);
    EXPECT_EQ(Captures(*reopened), names);
}

TEST_F(OutboxTest, AnItemLeavesOnlyWhenRemovedAndIdsKeepRising) {
    std::string error;
    std::uint64_t firstId = 0;
    {
        auto outbox = OpenOrFail(path);
        ASSERT_NE(outbox, nullptr);
        firstId = outbox->Add(Capture("a"), kNow, error)->id;
        outbox->Add(Capture("b"), kNow, error);
        outbox->Add(Capture("c"), kNow, error);
        ASSERT_TRUE(outbox->Remove(firstId, error)) << error;
        EXPECT_EQ(Captures(*outbox), (std::vector<std::string>{"b", "c"}));
    }
    auto reopened = OpenOrFail(path);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(Captures(*reopened), (std::vector<std::string>{"b", "c"}));
    const auto added = reopened->Add(Capture("d"), kNow, error);
    ASSERT_TRUE(added) << error;
    // Items()[1] is "c", the newest item from before the reopen. If a, b and c had the ids 1, 2
    // and 3, "d" must get at least 4: numbering goes on after a reopen and does not start over.
    EXPECT_GT(added->id, reopened->Items()[1].id);
    EXPECT_EQ(Captures(*reopened), (std::vector<std::string>{"b", "c", "d"}));
}

TEST_F(OutboxTest, OpeningCompactsTheJournalToOneLinePerLiveItem) {
    std::vector<OutboxItem> live;
    {
        auto outbox = OpenOrFail(path);
        ASSERT_NE(outbox, nullptr);
        std::string error;
        for (int i = 0; i < 20; ++i) {
            auto item = *outbox->Add(Capture("capture " + std::to_string(i)), kNow, error);
            item.attempts = 1;
            item.state = ItemState::kFailed;
            item.reason = "refused";
            ASSERT_TRUE(outbox->Update(item, error));
            // Removes the items for i = 0, 3, 6, 9, 12, 15 and 18: seven go and thirteen stay.
            if (i % 3 == 0) {
                ASSERT_TRUE(outbox->Remove(item.id, error));
            }
        }
        live = outbox->Items();
    }
    // While it is open, the outbox only appends: 20 adds, 20 updates and 7 removals make 47 lines.
    // The open below rewrites them as 13.
    EXPECT_EQ(CountLines(ReadFileBytes(path)), 20U * 2 + 7);
    {
        auto reopened = OpenOrFail(path);
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(reopened->Items(), live);
    }
    EXPECT_EQ(CountLines(ReadFileBytes(path)), live.size());
    auto again = OpenOrFail(path);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Items(), live);
}

// What a crash or a damaged disk leaves in the file, and what of it must survive.
struct Fault {
    const char* name;
    void (*damage)(std::string& journal);
    std::vector<std::string> expected;  // captures after reopening
    // The last line is the update of "b". A fault that destroys it takes "b" back to waiting, as
    // it was added; a fault that only adds bytes after it leaves "b" failed.
    ItemState secondState;              // the state of item "b" after reopening
};

// The journal the faults start from: a, b, c added, then b marked failed as the last line.
void TornInsideLastLine(std::string& j) {
    j.resize(j.size() - 20);
}
void TornBeforeNewline(std::string& j) {
    // The text of the line is complete and only its end is missing. It is still expected to be
    // ignored: a line counts once its newline is written.
    j.pop_back();
}
void TornAfterChecksum(std::string& j) {
    // The search starts at size - 2 to pass over the final newline, and so finds the one before
    // the last line. With 100 bytes and that newline at 59, the new size is 59 + 1 + 9 = 69, which
    // keeps the first nine bytes of the last line.
    j.resize(j.rfind('\n', j.size() - 2) + 1 + 9);
}
void GarbageAppended(std::string& j) {
    j += "\x01\x02garbage with no end";
}
void FlippedByteInLastLine(std::string& j) {
    // Changes one bit of the second-last character before the newline. The length and the line
    // structure stay intact, so only a check of the content can notice it.
    j[j.size() - 3] ^= 0x20;
}
void EmptyTail(std::string& j) {
    // A file can end in zero bytes after a power loss, when its new size reached the disk but its
    // data did not.
    j += std::string(64, '\0');
}

class OutboxFaultTest : public OutboxTest, public testing::WithParamInterface<Fault> {};

TEST_P(OutboxFaultTest, TheDamagedLastLineIsIgnoredAndTheRestKept) {
    {
        auto outbox = OpenOrFail(path);
        ASSERT_NE(outbox, nullptr);
        std::string error;
        outbox->Add(Capture("a"), kNow, error);
        OutboxItem b = *outbox->Add(Capture("b"), kNow, error);
        outbox->Add(Capture("c"), kNow, error);
        // "b" is updated after "c" was added, so the line to be damaged holds a change and not an
        // add. That is why all three captures survive every fault.
        b.state = ItemState::kFailed;
        b.reason = "timeout";
        ASSERT_TRUE(outbox->Update(b, error)) << error;
    }
    std::string journal = ReadFileBytes(path);
    GetParam().damage(journal);
    WriteFileBytes(path, journal);

    auto reopened = OpenOrFail(path);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(Captures(*reopened), GetParam().expected);
    EXPECT_EQ(reopened->Items()[1].state, GetParam().secondState);
    EXPECT_EQ(reopened->skipped_lines(), 1);
    // The damage is gone from the rewritten file: a change appended now reads back.
    std::string error;
    ASSERT_TRUE(reopened->Add(Capture("d"), kNow, error)) << error;
    // Closes the outbox first, so that the next open reads what was really written.
    reopened.reset();
    auto again = OpenOrFail(path);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->skipped_lines(), 0);
    EXPECT_EQ(again->Items().back().capture, "d");
}

const std::vector<std::string> kAbc = {"a", "b", "c"};

INSTANTIATE_TEST_SUITE_P(
    Faults, OutboxFaultTest,
    testing::Values(Fault{"TornInsideLastLine", TornInsideLastLine, kAbc, ItemState::kWaiting},
                    Fault{"TornBeforeNewline", TornBeforeNewline, kAbc, ItemState::kWaiting},
                    Fault{"TornAfterChecksum", TornAfterChecksum, kAbc, ItemState::kWaiting},
                    Fault{"FlippedByteInLastLine", FlippedByteInLastLine, kAbc, ItemState::kWaiting},
                    Fault{"GarbageAppended", GarbageAppended, kAbc, ItemState::kFailed},
                    Fault{"EmptyTail", EmptyTail, kAbc, ItemState::kFailed}),
    [](const testing::TestParamInfo<Fault>& param) { return std::string(param.param.name); });

// The largest file this process may write, lowered for a test and put back after it: a write beyond it
// fails (EFBIG) as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // By default SIGXFSZ ends the process. It has to be ignored before the limit is lowered,
        // so that a write beyond it returns an error instead.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_old;
        // Only the soft limit is lowered. A process without privileges may raise that again up to
        // the hard limit, but could not restore a lowered hard limit.
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Undone in reverse order: the limit goes back up first, so the signal's old handling never
    // meets the lowered limit.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST_F(OutboxTest, AChangeThatCannotBeWrittenIsReportedAndLeavesNoPartialLine) {
    auto outbox = OpenOrFail(path);
    ASSERT_NE(outbox, nullptr);
    std::string error;
    ASSERT_TRUE(outbox->Add(Capture("a"), kNow, error)) << error;
    OutboxItem b = *outbox->Add(Capture("b"), kNow, error);
    const auto size = std::filesystem::file_size(path);
    {
        // Room for part of a line only, even of the shortest (a drop: 16 bytes).
        FileSizeLimit limit(size + 8);
        EXPECT_FALSE(outbox->Add(Capture("c"), kNow, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        b.state = ItemState::kFailed;
        EXPECT_FALSE(outbox->Update(b, error));
        EXPECT_FALSE(outbox->Remove(b.id, error));
    }
    // A write that crosses the limit can still put the 8 bytes that fit into the file. They must
    // be cut off again, or the line for "d" would be joined to the fragment and lost at the next
    // open.
    EXPECT_EQ(std::filesystem::file_size(path), size);
    EXPECT_EQ(Captures(*outbox), (std::vector<std::string>{"a", "b"}));
    // The refused update must not show in memory either: the items held and the journal have to
    // agree.
    EXPECT_EQ(outbox->Items()[1].state, ItemState::kWaiting);
    ASSERT_TRUE(outbox->Add(Capture("d"), kNow, error)) << error;
    outbox.reset();
    auto reopened = OpenOrFail(path);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->skipped_lines(), 0);
    EXPECT_EQ(Captures(*reopened), (std::vector<std::string>{"a", "b", "d"}));
}

TEST_F(OutboxTest, AnUnreadableOutboxIsReportedWithItsPath) {
    // A directory in the file's place cannot be read as a journal, even by root, whom permission
    // bits would not stop.
    std::filesystem::create_directory(path);
    std::string error;
    EXPECT_EQ(Outbox::Open(path, error), nullptr);
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST(NextToWorkTest, AFailedItemWaitsForItsTimeWhileTheNextGoesAhead) {
    std::vector<OutboxItem> items(3);
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i].id = i + 1;
        items[i].next_try = kNow;
    }
    EXPECT_EQ(archive::NextToWork(items, kNow)->id, 1U);
    items[0].state = ItemState::kFailed;
    items[0].next_try = kNow + 5s;
    EXPECT_EQ(archive::NextToWork(items, kNow)->id, 2U);
    // An item is due at the very moment of its next try, and item 1 then goes ahead of item 2
    // again.
    EXPECT_EQ(archive::NextToWork(items, kNow + 5s)->id, 1U);
    // A stored item waiting for the archive's commitment report is not due before its wait is over.
    items[1].state = ItemState::kAwaitingCommitment;
    items[1].next_try = kNow + 300s;
    EXPECT_EQ(archive::NextToWork(items, kNow)->id, 3U);
    items[2].next_try = kNow + 1s;
    // The next tries are now at 5, 300 and 1 seconds after kNow, so nothing is due yet and the
    // earliest is item 3's.
    EXPECT_FALSE(archive::NextToWork(items, kNow));
    EXPECT_EQ(*archive::NextDue(items), kNow + 1s);
    // With all three due, the first in the list wins, although item 3 has been due the longest.
    EXPECT_EQ(archive::NextToWork(items, kNow + 300s)->id, 1U);
    EXPECT_FALSE(archive::NextDue({}));
}

TEST(RetryDelayTest, GrowsFromFiveSecondsDoublingUpToTenMinutes) {
    // The delay is 5 seconds times 2 to the power of failures - 1, held at 600: seven failures
    // give 320, and eight would give 640. The case of 1000 checks that the doubling does not
    // overflow on a long outage.
    const std::vector<std::pair<int, int>> cases = {{1, 5},   {2, 10},  {3, 20},  {4, 40},  {5, 80},
                                                    {6, 160}, {7, 320}, {8, 600}, {9, 600}, {1000, 600}};
    for (const auto& [failures, seconds] : cases)
        EXPECT_EQ(archive::RetryDelay(failures), std::chrono::seconds(seconds)) << failures << " failures";
}

}  // namespace
