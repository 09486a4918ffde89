// The data file reader and the per-patient query on any file: the query keeps its promises (only the
// patient's captures, no duplicates side by side, the four stills and the selection taken from the list),
// the line reader gives the same lines however the text arrives, and the clean-up is only offered
// temporary recordings with capture names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "storage/capture_names.h"
#include "storage/file_index.h"
#include "storage/line_reader.h"

namespace {

using Lines = std::vector<std::pair<std::string, bool>>;

Lines ReadInPieces(std::string_view text, std::size_t maxLength, std::size_t piece) {
    Lines lines;
    storage::LineReader reader(maxLength, [&](std::string_view line, bool overlong) {
        lines.emplace_back(std::string(line), overlong);
        return true;
    });
    for (std::size_t pos = 0; pos < text.size(); pos += piece) reader.Feed(text.substr(pos, piece));
    reader.Finish();
    return lines;
}

void CheckQuery(const storage::FileIndex& index, int id) {
    const storage::QueryResult result = index.Snapshot();
    const std::vector<std::string>& list = result.idFileList;
    FUZZ_CHECK(list.size() <= static_cast<std::size_t>(storage::kIdFileListSize));
    FUZZ_CHECK(static_cast<std::size_t>(result.idMatchCount) >= list.size());
    FUZZ_CHECK(result.fileTotal >= result.idMatchCount);
    FUZZ_CHECK(result.listTop == 0);
    for (std::size_t i = 0; i < list.size(); ++i) {
        FUZZ_CHECK(list[i].size() <= storage::kMaxDataLineLength);
        FUZZ_CHECK(storage::IdOfRelativePath(list[i]) == id);
        FUZZ_CHECK(i == 0 || list[i] != list[i - 1]);
    }
    FUZZ_CHECK(result.selectedCapture == (list.empty() ? "" : list.front()));
    std::size_t next = 0;
    for (const std::string& still : result.fourStillList) {
        if (still.empty()) continue;
        FUZZ_CHECK(!storage::IsVideoName(still));
        while (next < list.size() && list[next] != still) ++next;
        FUZZ_CHECK(next < list.size());  // taken from the list, in its order
        ++next;
    }
    FUZZ_CHECK(result.fourStillList[4].empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 97;
    for (std::size_t maxLength : {std::size_t{8}, storage::kMaxDataLineLength})
        FUZZ_CHECK(ReadInPieces(text, maxLength, piece) == ReadInPieces(text, maxLength, size + 1));

    const std::string folder = FuzzFolder::Path();
    const std::string dataPath = folder + "Vistrel_data.txt";
    const std::string saveFolder = folder + "gazou/";
    WriteFuzzFile(dataPath, text.data(), text.size());
    storage::FileIndex index(dataPath, saveFolder);

    // The patient of the first line, and patient 1234 of the examples.
    std::string firstLine;
    storage::ForEachLineOfText(text, storage::kMaxDataLineLength, [&](std::string_view line, bool) {
        firstLine = std::string(line);
        return false;
    });
    std::vector<int> ids{1234};
    if (storage::IdOfRelativePath(firstLine) >= 0) ids.push_back(storage::IdOfRelativePath(firstLine));
    for (int id : ids) {
        index.QueryId(id, true);
        CheckQuery(index, id);
    }
    for (const std::string& line : index.TemporaryRecordingLines()) {
        const auto name = storage::ParseCaptureName(line);
        FUZZ_CHECK(name.has_value() && name->temporary);
    }

    // Removing the newest capture of the patient takes every copy of its line away.
    index.QueryId(ids.back(), true);
    const std::string newest = index.Entry(0);
    if (newest.find('/') == 4 && newest.find('/', 5) == std::string::npos) {
        index.RemoveCaptureLine(saveFolder + newest);
        for (const std::string& line : index.DataLines()) FUZZ_CHECK(line != newest);
        index.QueryId(ids.back(), true);
        CheckQuery(index, ids.back());
    }
    return 0;
}
