/*
 * Checks that recycling a capture goes through the Desktop interface: the path is handed to the
 * trash, and a message with the path appears when that fails. FakeDesktop records both calls in
 * memory, so no real file is touched.
 */
#include "storage/desktop.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

class FakeDesktop : public storage::Desktop {
public:
    bool trashWorks = true;
    std::vector<std::string> trashed;
    std::vector<std::string> messages;

    bool MoveToTrash(const std::string& path) override {
        // A refused path is not recorded, so the list holds successful moves alone.
        if (!trashWorks) return false;
        trashed.push_back(path);
        return true;
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

TEST(RecycleCapture, MovesTheFileWithoutAMessage) {
    FakeDesktop desktop;
    EXPECT_TRUE(storage::RecycleCapture("/s/2024/0000123421240615103045.wmv", desktop));
    EXPECT_EQ(desktop.trashed, std::vector<std::string>{"/s/2024/0000123421240615103045.wmv"});
    EXPECT_TRUE(desktop.messages.empty());
}

TEST(RecycleCapture, FailureIsShownWithThePath) {
    FakeDesktop desktop;
    desktop.trashWorks = false;
    EXPECT_FALSE(storage::RecycleCapture("/s/2024/0000123420240615103045.jpg", desktop));
    EXPECT_EQ(desktop.messages,
              std::vector<std::string>{"/s/2024/0000123420240615103045.jpg can't be deleted."});
}

}  // namespace
