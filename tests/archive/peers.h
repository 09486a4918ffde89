#pragma once

// The archive's tests' servers (dicom_peers.h) and the outbox filled with objects for them.
#include <gtest/gtest.h>

#include "archive/outbox.h"
#include "dicom_peers.h"

// Queues a new DICOM still made in `folder` (its object file relative to it); its SOP instance UID.
inline std::string QueueStill(archive::Outbox& outbox, const std::string& folder, const std::string& name) {
    const std::string file = MakeDicomFile(folder, name);
    EXPECT_FALSE(file.empty()) << ReadFileBytes(folder + name + ".log");
    const std::string uid = DicomValue(file, "SOPInstanceUID");
    std::string error;
    EXPECT_TRUE(outbox.Add({"2026/患者 " + name + ".jpg", name + ".dcm", "", uid, ""},
                           archive::WallClock::now(), error))
        << error;
    return uid;
}
