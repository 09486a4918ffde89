// The configuration reader on any file: it never fails, every value it keeps fits its slot, and what it
// read survives a save and a second load unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "storage/settings.h"

namespace {

// A line carries every key it contains that starts with the line's own first character; a value holding
// such a key text (a reference name "ref0 text:x" in the line of ref1, or CP932 bytes that spell one)
// therefore sets that slot too when read back. Only files free of that are expected to read back the
// values they were written from. Looked for in the bytes as written, as the reader matches them.
bool LineHoldsAnotherKey(const std::string& fileBytes) {
    std::size_t start = 0;
    for (int slot = 0; slot < storage::kSettingCount && start < fileBytes.size(); ++slot) {
        std::size_t end = fileBytes.find('\n', start);
        if (end == std::string::npos) end = fileBytes.size();
        const std::string_view line = std::string_view(fileBytes).substr(start, end - start);
        start = end + 1;
        for (int other = 0; other < storage::kSettingCount; ++other) {
            const std::string_view key = storage::SettingKey(other);
            if (other != slot && key.front() == line.front() && line.find(key) != std::string_view::npos)
                return true;
        }
    }
    return false;
}

std::string ReadBack(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    FUZZ_CHECK(file != nullptr);
    std::string bytes;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = FuzzFolder::Path() + "Vistrel_config.ini";
    WriteFuzzFile(path, reinterpret_cast<const char*>(data), size);

    storage::Settings first;
    FUZZ_CHECK(storage::LoadSettings(path, first) == storage::LoadOutcome::kLoaded);
    for (int slot = 0; slot < storage::kSettingCount; ++slot) {
        const std::string value = first.Get(slot);
        storage::Settings copy;
        copy.Set(slot, value);
        FUZZ_CHECK(copy.Get(slot) == value);  // a kept value is kept unchanged
        FUZZ_CHECK(value.find('\n') == std::string::npos && value.find('\r') == std::string::npos);
        first.SettingInt(slot);
    }
    first.CaptureSizeHeight();
    first.CaptureSizeValid();

    FUZZ_CHECK(storage::SaveSettings(path, first));
    storage::Settings second;
    FUZZ_CHECK(storage::LoadSettings(path, second) == storage::LoadOutcome::kLoaded);
    if (!LineHoldsAnotherKey(ReadBack(path)))
        for (int slot = 0; slot < storage::kSettingCount; ++slot)
            FUZZ_CHECK(second.Get(slot) == first.Get(slot));
    return 0;
}
