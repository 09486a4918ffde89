// The capture-name parser on any text: whatever it accepts is exactly the name the program would write
// for the fields it read, and agrees with the smaller tests the rest of the program uses.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "storage/capture_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    storage::IsTemporaryName(text);
    storage::IsVideoName(text);
    storage::IdOfRelativePath(text);
    FUZZ_CHECK(storage::RelativePathOf(text).size() == std::min<std::size_t>(31, text.size()));

    const std::optional<storage::CaptureName> name = storage::ParseCaptureName(text);
    if (!name) return 0;
    const storage::CaptureTime& t = name->time;
    char written[64];
    std::snprintf(written, sizeof written, "%04d/%0*d%04d%02d%02d%02d%02d%02d%s", name->folderYear,
                  name->legacy ? 6 : 8, name->id, t.year, t.month, t.day, t.hour, t.minute, t.second,
                  name->extension.c_str());
    FUZZ_CHECK(text == written);
    FUZZ_CHECK(storage::IdOfRelativePath(text) == name->id);
    FUZZ_CHECK(storage::IsLegacyRelativePath(text) == name->legacy);
    FUZZ_CHECK(storage::IsTemporaryName(text) == name->temporary);
    FUZZ_CHECK(name->temporary == (t.year / 100 % 10 == 1));
    return 0;
}
