// The move of a finished file to its real name never replaces what stands there, on every kind of file
// system the program writes to: one with the no-replace rename (the test folder's own), one without it
// (a network share), and one without hard links either (a FAT USB drive). The missing calls are played by
// calls that fail the way such a file system answers.
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "storage/rename_no_replace.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

int NoRenameNoReplace(const char*, const char*) {
    errno = EINVAL;
    return -1;
}

int NoLink(const char*, const char*) {
    errno = EPERM;
    return -1;
}

int RealLink(const char* from, const char* to) {
    return ::link(from, to);
}

enum class FileSystem { kNoReplaceRename, kLinksOnly, kFat };

const char* NameOf(FileSystem fileSystem) {
    switch (fileSystem) {
        case FileSystem::kNoReplaceRename:
            return "with the no-replace rename";
        case FileSystem::kLinksOnly:
            return "with hard links but no no-replace rename";
        case FileSystem::kFat:
            return "with neither (FAT)";
    }
    return "";
}

int Move(FileSystem fileSystem, const std::string& from, const std::string& to) {
    switch (fileSystem) {
        case FileSystem::kNoReplaceRename:
            return storage::RenameNoReplace(from, to);
        case FileSystem::kLinksOnly:
            return storage::RenameNoReplace(from, to, {NoRenameNoReplace, RealLink});
        case FileSystem::kFat:
            return storage::RenameNoReplace(from, to, {NoRenameNoReplace, NoLink});
    }
    return -1;
}

// What stands at the real name before the move.
enum class AtTarget { kNothing, kFile, kLinkToFile, kDanglingLink, kFolder };

struct RenameCase {
    const char* name;
    AtTarget atTarget;
    bool sourceExists;
    int error;  // the expected result: 0 or errno
};

const RenameCase kCases[] = {
    {"a free name takes the file", AtTarget::kNothing, true, 0},
    {"a file at the name keeps it", AtTarget::kFile, true, EEXIST},
    {"a link to a file at the name keeps it", AtTarget::kLinkToFile, true, EEXIST},
    {"a link to nothing at the name keeps it", AtTarget::kDanglingLink, true, EEXIST},
    {"a folder at the name keeps it", AtTarget::kFolder, true, EEXIST},
    {"a missing source moves nothing", AtTarget::kNothing, false, ENOENT},
};

const std::string kNew = "the finished file\n";
const std::string kOld = "a capture already there\n";

bool IsLink(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool Exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

TEST(RenameNoReplace, Table) {
    for (FileSystem fileSystem : {FileSystem::kNoReplaceRename, FileSystem::kLinksOnly, FileSystem::kFat}) {
        for (const RenameCase& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + ", " + NameOf(fileSystem));
            TempFolder folder;
            ASSERT_FALSE(folder.path().empty());
            const std::string from = folder.path() + ".finished.part";
            const std::string to = folder.path() + "0000123420240615103045.wmv";
            const std::string outside = folder.path() + "outside.wmv";
            if (c.sourceExists) WriteFileBytes(from, kNew);
            switch (c.atTarget) {
                case AtTarget::kNothing:
                    break;
                case AtTarget::kFile:
                    WriteFileBytes(to, kOld);
                    break;
                case AtTarget::kLinkToFile:
                    WriteFileBytes(outside, kOld);
                    fs::create_symlink(outside, to);
                    break;
                case AtTarget::kDanglingLink:
                    fs::create_symlink(outside, to);
                    break;
                case AtTarget::kFolder:
                    fs::create_directory(to);
                    break;
            }

            EXPECT_EQ(Move(fileSystem, from, to), c.error);

            if (c.error == 0) {
                EXPECT_EQ(ReadFileBytes(to), kNew);
                EXPECT_FALSE(Exists(from)) << "the temporary name is left behind";
                continue;
            }
            // Nothing moved: the source (if any) is still there, the name keeps what it held.
            EXPECT_EQ(Exists(from), c.sourceExists);
            if (c.sourceExists) {
                EXPECT_EQ(ReadFileBytes(from), kNew);
            }
            switch (c.atTarget) {
                case AtTarget::kNothing:
                    EXPECT_FALSE(Exists(to));
                    break;
                case AtTarget::kFile:
                    EXPECT_EQ(ReadFileBytes(to), kOld);
                    break;
                case AtTarget::kLinkToFile:
                    EXPECT_TRUE(IsLink(to));
                    EXPECT_EQ(ReadFileBytes(outside), kOld);
                    break;
                case AtTarget::kDanglingLink:
                    EXPECT_TRUE(IsLink(to));
                    EXPECT_FALSE(Exists(outside)) << "written through the link";
                    break;
                case AtTarget::kFolder:
                    EXPECT_TRUE(fs::is_directory(to));
                    EXPECT_TRUE(fs::is_empty(to));
                    break;
            }
        }
    }
}

int BrokenRename(const char*, const char*) {
    errno = EIO;
    return -1;
}

int BrokenLink(const char*, const char*) {
    errno = EIO;
    return -1;
}

// A call the file system has but that fails (a pulled drive, a read-only mount) is the answer: the later
// ways, meant for file systems without the call, are not tried and nothing is moved.
TEST(RenameNoReplace, AFailureOtherThanAMissingCallEndsTheMove) {
    struct Broken {
        const char* name;
        storage::RenameCalls calls;
    };
    const Broken kBroken[] = {
        {"the no-replace rename fails", {BrokenRename, RealLink}},
        {"the link fails", {NoRenameNoReplace, BrokenLink}},
    };
    for (const Broken& b : kBroken) {
        SCOPED_TRACE(b.name);
        TempFolder folder;
        ASSERT_FALSE(folder.path().empty());
        const std::string from = folder.path() + ".finished.part";
        const std::string to = folder.path() + "0000123420240615103045.wmv";
        WriteFileBytes(from, kNew);
        EXPECT_EQ(storage::RenameNoReplace(from, to, b.calls), EIO);
        EXPECT_EQ(ReadFileBytes(from), kNew);
        EXPECT_FALSE(Exists(to));
    }
}

}  // namespace
