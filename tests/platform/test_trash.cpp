/*
 * Moves real files to the trash and then reads back what landed on disk. The fixture builds a
 * temporary tree for each test and points XDG_DATA_HOME into it, so the user's own trash stays out
 * of play. Tests write a file under save, call platform::MoveFileToTrash, and compare the files
 * and info folders of the trash. The variable must be set before the first move, and it is put
 * back afterwards because the whole process shares it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/trash.h"

namespace fs = std::filesystem;

namespace {

class TrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep parallel runs and neighbouring tests in separate
        // folders.
        m_root =
            fs::temp_directory_path() / ("vistrel-trash-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left, which would
        // otherwise look like names already taken in the trash.
        fs::remove_all(m_root);
        fs::create_directories(m_root / "save" / "2024");
        const char* old = std::getenv("XDG_DATA_HOME");
        // Copied into a string because setenv may invalidate the pointer from getenv. Unset and
        // empty are both kept as "", and TearDown then unsets the variable; the XDG rules treat
        // the two alike.
        m_oldXdg = old != nullptr ? old : "";
        // The user's data folder does not exist yet, as on a freshly installed workstation.
        ::setenv("XDG_DATA_HOME", (m_root / "home" / "share").c_str(), 1);
    }
    void TearDown() override {
        if (m_oldXdg.empty()) {
            ::unsetenv("XDG_DATA_HOME");
        } else {
            ::setenv("XDG_DATA_HOME", m_oldXdg.c_str(), 1);
        }
        fs::remove_all(m_root);
    }
    fs::path Write(const std::string& relative, const std::string& text) {
        const fs::path path = m_root / "save" / relative;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before it is moved. It creates no folders: the parent must exist already.
        std::ofstream(path) << text;
        return path;
    }
    static std::string Read(const fs::path& path) {
        // A file that cannot be opened reads as an empty string, so a missing trash entry shows up
        // as a text mismatch.
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path Trash() const { return m_root / "home" / "share" / "Trash"; }

    fs::path m_root;
    std::string m_oldXdg;
};

TEST_F(TrashTest, MovesFileIntoHomeTrashWithRestoreInformation) {
    const fs::path file = Write("2024/0000123421240615103045.wmv", "clip");
    ASSERT_TRUE(platform::MoveFileToTrash(file.string()));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(Read(Trash() / "files" / "0000123421240615103045.wmv"), "clip");
    const std::string info = Read(Trash() / "info" / "0000123421240615103045.wmv.trashinfo");
    // rfind with position 0 matches only at the start, which makes this a prefix test. The date's
    // value is left out since it changes with each run.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + file.string() + "\nDeletionDate=", 0), 0u) << info;
    // Nothing may land beside the working folder, whatever the desktop's state.
    EXPECT_FALSE(fs::exists(fs::current_path() / "files"));
}

TEST_F(TrashTest, SameNameTwiceKeepsBothFiles) {
    const fs::path first = Write("2024/0000123420240615103045.jpg", "first");
    ASSERT_TRUE(platform::MoveFileToTrash(first.string()));
    // The first move has freed the path, so this creates a new file of the same name and the clash
    // arises only inside the trash.
    const fs::path second = Write("2024/0000123420240615103045.jpg", "second");
    ASSERT_TRUE(platform::MoveFileToTrash(second.string()));
    EXPECT_EQ(Read(Trash() / "files" / "0000123420240615103045.jpg"), "first");
    // The number goes before the extension, name.jpg becoming name.2.jpg, and the info file takes
    // the same changed name so that the two stay paired.
    EXPECT_EQ(Read(Trash() / "files" / "0000123420240615103045.2.jpg"), "second");
    EXPECT_TRUE(fs::exists(Trash() / "info" / "0000123420240615103045.2.jpg.trashinfo"));
}

TEST_F(TrashTest, PathWithSpacesAndJapaneseIsEncoded) {
    fs::create_directories(m_root / "save" / "患者 A");
    const fs::path file = Write("患者 A/0000123420240615103045.jpg", "x");
    ASSERT_TRUE(platform::MoveFileToTrash(file.string()));
    const std::string info = Read(Trash() / "info" / "0000123420240615103045.jpg.trashinfo");
    // Each UTF-8 byte is escaped, so 患 becomes %E6%82%A3, and the space becomes %20, while the
    // slash stays as it is. Only the end of the path is searched for, as the temporary root
    // varies.
    EXPECT_NE(info.find("%E6%82%A3%E8%80%85%20A/0000123420240615103045.jpg"), std::string::npos) << info;
}

TEST_F(TrashTest, MissingFileFailsWithoutTouchingTrash) {
    EXPECT_FALSE(platform::MoveFileToTrash((m_root / "save" / "2024" / "gone.jpg").string()));
    // A record without its file would list something in the trash that cannot be restored.
    EXPECT_FALSE(fs::exists(Trash() / "info" / "gone.jpg.trashinfo"));
}

}  // namespace
