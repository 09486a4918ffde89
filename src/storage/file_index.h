#pragma once

#include <array>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The data file lists every capture below the save folder by its relative path, one per line. It is
// rebuilt at start-up, appended to when a capture is filed, pruned on delete, and read in full by the
// per-patient query that feeds the library views.
namespace storage {

inline constexpr int kIdFileListSize = 10000;

// Lines longer than this never match a query: the program never writes them for a capture of its own.
inline constexpr std::size_t kMaxDataLineLength = 98;

struct QueryResult {
    std::vector<std::string> idFileList;  // only the filled entries; entries past size() are empty
    int fileTotal = 0;
    int idMatchCount = 0;
    int listTop = 0;
    std::array<std::string, 5> fourStillList;
    std::string selectedCapture;
};

// The data file and the query results behind one mutex: the capture and player threads append
// captures while the user-interface thread reads the list.
class FileIndex {
public:
    FileIndex(std::string dataFilePath, std::string saveFolder);

    void SetSaveFolder(std::string saveFolder);
    std::string SaveFolder() const;
    std::string DataFilePath() const;

    // Truncates the data file and writes one line per capture found below the save folder: the last five
    // characters of the containing folder's path and the file name. Sets fileTotal; returns lines written.
    int RebuildIndex();

    // Appends the last 31 characters of the path and re-queries currentId with four-still refresh.
    // False, with nothing written, when the path equals the last appended one or the file cannot be written.
    bool AppendCapture(const std::string& fullPath, int currentId);

    // Removes every line naming this capture (its own relative path, current or legacy); other lines keep
    // their order. A copy of the previous data file is left as "temp.txt" beside it.
    void RemoveCaptureLine(const std::string& fullPath);

    // Selects the captures of one patient ID into the list, newest first, without duplicates. With
    // fourStillRefresh the four-still list and the selected capture are refreshed too. listTop becomes 0.
    void QueryId(int id, bool fourStillRefresh);

    QueryResult Snapshot() const;
    std::string Entry(int index) const;  // "" beyond the results

    void SetListTop(int top);
    void SetSelectedCapture(std::string rel);
    void SetFourStill(int i, std::string rel);  // i outside 0..4 is ignored
    // The date search and the "All files" view fill the list with their own rules (at most 10000 kept).
    void SetIdFileList(std::vector<std::string> entries);

    // Lines of the data file (at least 17 characters) naming temporary recordings, for the shutdown clean-up.
    std::vector<std::string> TemporaryRecordingLines() const;

private:
    void QueryIdLocked(int id, bool fourStillRefresh);

    mutable std::mutex m_mutex;
    std::string m_dataFilePath;
    std::string m_saveFolder;
    std::string m_lastAppended;  // starts empty, which matches no capture path
    QueryResult m_result;
};

}  // namespace storage
