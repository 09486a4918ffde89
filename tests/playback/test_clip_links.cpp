// A link planted at the partial name a trim or an MP4 export writes its clip under is removed, never written
// through: the file outside stays as it was (or is not created), and the copy is a regular file that an
// independent reader (ffprobe) reads whole.
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "clip_support.h"
#include "playback/mp4_export.h"
#include "playback/trim_worker.h"
#include "storage/partial_name.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary so that the comparison sees the file's exact bytes; a file that cannot be opened
// gives an empty string, which differs from the text expected of the outside file.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Copy {
    const char* name;
    const char* target;     // in the folder of the source
    const char* extension;  // of the partial name
    // Returns true only once the copy has run to its end and reported success, so the checks after
    // it look at a finished file.
    std::function<bool(const std::string& source, const std::string& target)> make;
    const char* codec;
    int frames;
};

// Start 0 and end 640 on a slider 640 wide select the whole recording, which is why all 60 frames
// are expected in the trimmed clip. The join must come before the outcome is read, since the
// worker may still be running until then.
bool Trim(const std::string& source, const std::string& target) {
    playback::TrimJob job;
    job.source = source;
    job.target = target;
    job.start = 0;
    job.end = 640;
    job.sliderWidth = 640;
    job.fps = 30;
    playback::TrimWorker worker;
    if (!worker.start(job)) return false;
    worker.join();
    return worker.outcome() == playback::TrimOutcome::kCompleted;
}

bool ExportMp4(const std::string& source, const std::string& target) {
    playback::Mp4Export exporter;
    if (!exporter.open(source, target) || !exporter.start()) return false;
    exporter.join();
    return exporter.succeeded();
}

TEST(ClipLinks, ALinkAtTheCopysPartialNameIsNeverWrittenThrough) {
    const Copy copies[] = {
        {"a trim", "0000123420240615103110.wmv", ".asf", Trim, "wmv2", 60},
        {"an MP4 export", "export.mp4", ".mp4", ExportMp4, "mpeg4", 60},
    };
    for (const Copy& copy : copies) {
        // With a file outside, writing through the link would change its text; with a dangling
        // link, it would create the missing file. Each case needs its own check below.
        for (bool dangling : {false, true}) {
            SCOPED_TRACE(std::string(copy.name) +
                         (dangling ? ", a link to a name outside" : ", a link to a file outside"));
            clips::TempDir root;
            ASSERT_FALSE(root.path().empty());
            const std::string source = root.path() + "2024/0000123421240615103045.wmv";
            ASSERT_TRUE(clips::WriteClip(source, 60));
            const std::string victim = root.path() + "outside.txt";
            if (!dangling) std::ofstream(victim) << "another program's file";
            const std::string target = root.path() + "2024/" + copy.target;
            const std::string partial = storage::PartialPathFor(target, copy.extension);
            // The link has to sit at the very name the copy writes under, or the checks would pass
            // without testing anything. The fresh folder of each round keeps that name free,
            // because symlink fails on an existing one.
            ASSERT_EQ(::symlink(victim.c_str(), partial.c_str()), 0);

            EXPECT_TRUE(copy.make(source, target));

            if (dangling) {
                EXPECT_FALSE(fs::exists(fs::symlink_status(victim)));
            } else {
                EXPECT_EQ(Bytes(victim), "another program's file");
            }
            // symlink_status looks at the name itself without following a link. A plain status
            // would accept a target that is a link to a regular file, and would report a dangling
            // link left at the partial name as absent.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
            EXPECT_FALSE(fs::exists(fs::symlink_status(partial)));
            const clips::Probe probe = clips::ProbeClip(target);
            EXPECT_TRUE(probe.ok);
            EXPECT_EQ(probe.codec, copy.codec);
            EXPECT_EQ(probe.frames, copy.frames);
        }
    }
}

}  // namespace
