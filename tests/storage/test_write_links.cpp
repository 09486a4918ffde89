// A link planted at the temporary name a file is written under, or at a file the program appends to, must
// never carry the program's bytes into another file: the file outside the data folder stays as it was (or
// is not created), and what the program writes ends up as a regular file of its own.
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "storage/audit_log.h"
#include "storage/copy_no_replace.h"
#include "storage/copy_replacing.h"
#include "storage/file_index.h"
#include "storage/file_io.h"
#include "storage/fresh_file.h"
#include "storage/partial_name.h"
#include "storage/settings.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kOutsideBytes = "a file of another program\n";

// How the name is taken before the program writes.
enum class Planted {
    kLinkToFile,    // a symbolic link to an existing file outside the data folder
    kDanglingLink,  // a symbolic link to a name outside that does not exist yet
    kHardLink,      // a second name of a file outside (same file system)
};

// The switch has no default, so a compiler that checks enum switches can point out a new way of
// planting that lacks a text here.
const char* NameOf(Planted planted) {
    switch (planted) {
        case Planted::kLinkToFile:
            return "a link to a file outside";
        case Planted::kDanglingLink:
            return "a link to a name outside";
        case Planted::kHardLink:
            return "a hard link to a file outside";
    }
    return "";
}

// lstat looks at the name itself. With stat, a link to a regular file would pass as a regular file
// and the check would prove nothing.
bool IsRegularFile(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Also true for a dangling link, which a check that follows links would report as absent.
bool NameExists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// Two separate folders, so that a change to the victim can only have come through the planted
// link. The hard-link cases need both on one file system.
struct Folders {
    TempFolder data;
    TempFolder outside;
    std::string Victim() const { return outside.path() + "victim.txt"; }
    std::string Source() const { return outside.path() + "source.jpg"; }
    std::string Save() const { return data.path() + "gazou/"; }
};

// Where a writer writes: `planted` is the name the link is put at, `target` what must be a regular file
// holding `expected` afterwards ("" when the writer is expected to refuse: the name stays as planted).
struct Writer {
    const char* name;
    std::function<std::string(const Folders&)> planted;
    std::function<std::string(const Folders&)> target;
    // Returns whether the writer reported success, with each storage function's own result type
    // reduced to a bool.
    std::function<bool(const Folders&)> write;
    std::string expected;
    bool hardLinkToo = true;  // appends cannot tell a second name of a file: only symbolic links are planted
};

std::string DataFile(const Folders& f) {
    return f.data.path() + "Vistrel_data.txt";
}
std::string ConfigFile(const Folders& f) {
    return f.data.path() + "Vistrel_config.ini";
}
std::string BackupTarget(const Folders& f) {
    return f.data.path() + "backup/2024/0000123420240615103045.jpg";
}
std::string CopyTarget(const Folders& f) {
    return f.Save() + "2024/0000123420240615103045.jpg";
}

// The byte 0xFF never occurs in UTF-8, so a copy that treated the content as text could not pass
// unnoticed.
const std::string kStillBytes = "\xff\xd8 still bytes \xff\xd9";

// The expected text comes from SaveSettings itself, run where no link is planted. The row
// therefore checks where the bytes end up, not whether the settings are encoded correctly.
std::string SettingsText() {
    std::string text;
    const storage::Settings defaults;
    TempFolder scratch;
    storage::SaveSettings(scratch.path() + "c.ini", defaults);
    return ReadFileBytes(scratch.path() + "c.ini");
}

// The rows come in three shapes. Most plant the link at a temporary name and expect the result at
// another name; the file written whole has the same name for both; the two appending rows give an
// empty target, because they must refuse.
std::vector<Writer> Writers() {
    return {
        {"the data file rebuilt at start-up", [](const Folders& f) { return DataFile(f) + ".tmp"; }, DataFile,
         [](const Folders& f) {
             // RebuildIndex lists what it finds in the save folder, so this one still is what
             // produces the single expected line.
             WriteFileBytes(f.Save() + "2024/0000123420240615103045.jpg", kStillBytes);
             return storage::FileIndex(DataFile(f), f.Save()).RebuildIndex().saved;
         },
         "2024/0000123420240615103045.jpg\n"},
        {"the configuration written at the end", [](const Folders& f) { return ConfigFile(f) + ".tmp"; },
         ConfigFile,
         [](const Folders& f) { return storage::SaveSettings(ConfigFile(f), storage::Settings()); },
         SettingsText()},
        {"a file written whole (the previous listing, a backup's list)",
         [](const Folders& f) { return f.data.path() + "temp.txt"; },
         [](const Folders& f) { return f.data.path() + "temp.txt"; },
         [](const Folders& f) { return storage::WriteWholeFile(f.data.path() + "temp.txt", "listing\n"); },
         "listing\n"},
        {"a backup copy", [](const Folders& f) { return storage::PartialCopyName(BackupTarget(f)); },
         BackupTarget,
         [](const Folders& f) { return storage::CopyFileNoReplace(f.Source(), BackupTarget(f)).empty(); },
         kStillBytes},
        {"a backup copy made permanent in a batch",
         [](const Folders& f) { return storage::PartialCopyName(BackupTarget(f)); }, BackupTarget,
         [](const Folders& f) {
             // Both steps return an empty text on success, and && keeps the commit from running
             // after a failed copy. The link sits at the partial name, so the first step is the
             // one that meets it.
             return storage::CopyToPartial(f.Source(), BackupTarget(f)).empty() &&
                    storage::CommitPartial(BackupTarget(f)).empty();
         },
         kStillBytes},
        {"a copy replacing its target (save as, a reference copy)",
         [](const Folders& f) { return storage::PartialPathFor(CopyTarget(f), ""); }, CopyTarget,
         [](const Folders& f) { return storage::CopyFileReplacing(f.Source(), CopyTarget(f)); }, kStillBytes},
        {"a line appended to the data file", DataFile, [](const Folders&) { return std::string(); },
         [](const Folders& f) { return storage::AppendToFile(DataFile(f), "2024/x.jpg\n"); }, "", false},
        {"a line of the audit log", [](const Folders& f) { return f.data.path() + "Vistrel_audit.log"; },
         [](const Folders&) { return std::string(); },
         [](const Folders& f) {
             return storage::AuditLog(f.data.path()).Append("delete", "2024/x.jpg", "-", 1234, 1234);
         },
         "", false},
    };
}

// Runs each writer against each way of planting. It sets up the folders, plants the link, lets the
// writer run, then looks at the outside file first and at the writer's own result second.
TEST(WriteLinks, NoWriteGoesThroughALinkAtItsName) {
    for (const Writer& writer : Writers()) {
        for (Planted planted : {Planted::kLinkToFile, Planted::kDanglingLink, Planted::kHardLink}) {
            if (planted == Planted::kHardLink && !writer.hardLinkToo) continue;
            SCOPED_TRACE(std::string(writer.name) + ", " + NameOf(planted));
            // New folders for each combination, so nothing left by an earlier writer can satisfy
            // or spoil a later check.
            Folders f;
            WriteFileBytes(f.Source(), kStillBytes);
            // The parent folders must exist before planting, since neither link call creates them.
            // The backup and copy rows plant inside a 2024 folder.
            fs::create_directories(f.Save() + "2024");
            fs::create_directories(f.data.path() + "backup/2024");
            // The victim has to be there before link() can give it a second name. For the dangling
            // case it must stay absent, so that its appearance afterwards shows a write through
            // the link.
            if (planted != Planted::kDanglingLink) WriteFileBytes(f.Victim(), kOutsideBytes);
            const std::string at = writer.planted(f);
            if (planted == Planted::kHardLink) {
                // Fatal on failure: without a planted link, the checks below would pass without
                // testing anything.
                ASSERT_EQ(::link(f.Victim().c_str(), at.c_str()), 0);
            } else {
                ASSERT_EQ(::symlink(f.Victim().c_str(), at.c_str()), 0);
            }

            const bool written = writer.write(f);

            if (planted == Planted::kDanglingLink) {
                EXPECT_FALSE(NameExists(f.Victim())) << "a file was created outside the data folder";
            } else {
                // This is the check that matters for a hard link. Both names share one file, so
                // truncating and rewriting it in place would change the victim, while removing the
                // name first leaves it alone.
                EXPECT_EQ(ReadFileBytes(f.Victim()), kOutsideBytes) << "the file outside was changed";
            }
            const std::string target = writer.target(f);
            if (target.empty()) {
                // A refusing writer must also report failure, so that its caller knows the line
                // was not stored. There is no result file to examine after that.
                EXPECT_FALSE(written);
                continue;
            }
            EXPECT_TRUE(written);
            EXPECT_TRUE(IsRegularFile(target)) << target;
            EXPECT_EQ(ReadFileBytes(target), writer.expected);
            // Where the writer uses a separate temporary name, that name must be gone afterwards.
            // Where both are the same, the name is the result and has to stay.
            if (at != target) {
                EXPECT_FALSE(NameExists(at)) << "left behind: " << at;
            }
        }
    }
}

TEST(FreshFile, TakesTheNameFromWhatStoodThereAndRefusesAFolder) {
    struct Row {
        const char* name;
        // Puts the obstacle at the path before CreateFreshFile is called.
        std::function<void(const std::string& path)> before;
        bool created;
    };
    // The old content is longer than the new on purpose: writing "new" over "old half" without
    // starting afresh would leave "new half". The link to itself cannot be opened by following it,
    // so it only works if the name is replaced.
    const Row rows[] = {
        {"nothing there", [](const std::string&) {}, true},
        {"a partial file left by a run cut short",
         [](const std::string& p) { WriteFileBytes(p, "old half"); }, true},
        {"a link to itself", [](const std::string& p) { fs::create_symlink(p, p); }, true},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const std::string path = folder.path() + "x.partial";
        row.before(path);
        const int fd = storage::CreateFreshFile(path);
        EXPECT_EQ(fd >= 0, row.created);
        // A refusal gives no descriptor to write to or close. On success the caller owns it and
        // closes it before reading the file back.
        if (fd < 0) continue;
        EXPECT_TRUE(storage::WriteAll(fd, "new", 3));
        ::close(fd);
        EXPECT_TRUE(IsRegularFile(path));
        EXPECT_EQ(ReadFileBytes(path), "new");
    }
}

}  // namespace
