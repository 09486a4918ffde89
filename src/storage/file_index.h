#pragma once

#include <array>
#include <mutex>
#include <optional>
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

// What a search by date found: the lines read and the captures of the date listed.
struct DateQueryResult {
    int fileTotal = 0;
    int dateMatchCount = 0;
};

// What the start-up rebuild found and whether the data file now holds it.
struct RebuildOutcome {
    int captures = 0;   // lines listed: one per capture found below the save folder
    bool saved = true;  // false: the data file could not be written and was left as it was; the index
                        // then works from memory (see DataFileSaved)
};

// The data file and the query results behind one mutex: the capture and player threads append
// captures while the user-interface thread reads the list.
class FileIndex {
public:
    FileIndex(std::string dataFilePath, std::string saveFolder);

    void SetSaveFolder(std::string saveFolder);
    std::string SaveFolder() const;
    std::string DataFilePath() const;

    // Lists one line per capture found below the save folder (the last five characters of the containing
    // folder's path and the file name) and sets fileTotal. The new data file is written beside the old one
    // and renamed over it when complete; when that fails (a full disk) the old file stays untouched and the
    // listing is kept in memory instead: saved is false.
    RebuildOutcome RebuildIndex();

    // Appends the last 31 characters of the path and re-queries currentId with four-still refresh.
    // Returns whether the capture was listed: false only when the path equals the last appended one (nothing
    // is done). When the data file cannot be written the capture is still listed, in memory, and
    // DataFileSaved() turns false.
    bool AppendCapture(const std::string& fullPath, int currentId);

    // Appends the last 31 characters of the path as one line, nothing else: no duplicate check, no query.
    // For a file just written by a change of ID or a reference copy. False when the data file could not be
    // written; the line is then listed in memory and DataFileSaved() turns false.
    bool AppendToIndex(const std::string& fullPath);

    // Removes every line naming this capture (its own relative path, current or legacy); other lines keep
    // their order. A copy of the previous data file is left as "temp.txt" beside it. When the data file
    // cannot be rewritten the line is removed from the in-memory listing and DataFileSaved() turns false.
    void RemoveCaptureLine(const std::string& fullPath);

    // True while the data file holds every listed capture. False after a rebuild, append or removal could
    // not be written: queries then read the listing kept in memory, and every later change tries to write
    // the whole listing again (the data file is back in step, and this true, once one succeeds).
    bool DataFileSaved() const;

    // Every line of the listing (the data file, or the copy in memory while it cannot be written), line
    // ends removed, for searches with their own selection rules.
    std::vector<std::string> DataLines() const;

    // Selects the captures of one patient ID into the list, newest first, without duplicates. With
    // fourStillRefresh the four-still list and the selected capture are refreshed too. listTop becomes 0.
    void QueryId(int id, bool fourStillRefresh);

    // Lists every capture whose date (the eight digits of year, month and day in the name, a temporary
    // recording's 21xx read as 20xx) contains dateText: "20240615" one day, "202406" a month, "615" the
    // 15th of June of every year. Sorted by date, time and extension, then by the whole line, so the
    // day runs oldest first whatever the patient; temporary recordings come last (their key keeps 21xx).
    // No duplicates are dropped. Reading stops once 10000 are listed, and fileTotal then counts only the
    // lines read. listTop becomes 0; the four-still list, the selection and idMatchCount stay.
    DateQueryResult DateQuery(const std::string& dateText);

    // Lists the captures of all ten reference categories (IDs 9x000000) sorted by name, so by category,
    // then date and time; legacy names sort as if their ID had eight digits. Adjacent duplicates are
    // dropped. Sets fileTotal and idMatchCount (counted before duplicates go); listTop becomes 0.
    void ReferenceQuery();

    // A capture was deleted: its first list entry is removed (the list closes up; when it was the entry
    // at listTop, listTop moves up by one, not below 0), every four-still entry naming it is emptied,
    // fileTotal drops by one and idMatchCount too when the name carries currentId. Entries are matched by
    // occurring in the last 31 characters of the path, which covers legacy names. False when the list did
    // not hold it (a date search that did not list it); everything else is done all the same.
    bool DropFromLists(const std::string& fullPath, int currentId);

    // A recording moved to another ID: every four-still entry and the first list entry naming the old
    // path (occurring in its last 31 characters) name the new one.
    void RenameInLists(const std::string& oldFullPath, const std::string& newFullPath);

    QueryResult Snapshot() const;
    std::string Entry(int index) const;  // "" beyond the results

    void SetListTop(int top);
    void SetSelectedCapture(std::string rel);
    void SetFourStill(int i, std::string rel);  // i outside 0..4 is ignored
    // The date search and the "All files" view fill the list with their own rules (at most 10000 kept).
    void SetIdFileList(std::vector<std::string> entries);

    // Lines of the listing that are capture names (ParseCaptureName) of temporary recordings, for the
    // shutdown clean-up.
    std::vector<std::string> TemporaryRecordingLines() const;

private:
    void QueryIdLocked(int id, bool fourStillRefresh);
    // Calls onLine for every line of the listing; onLine returns false to stop.
    template <typename OnLine>
    void ForEachDataLineLocked(OnLine onLine) const;
    // The same lines, split without a call through std::function per line: for the searches that read
    // the whole listing and keep only a few of its lines.
    template <typename OnLine>
    void ScanDataLinesLocked(OnLine onLine) const;
    // Adds one line to the listing; false when the data file did not take it (it is then kept in memory).
    bool AppendLineLocked(const std::string& line);
    // Makes content the whole listing: written atomically to the data file, or kept in memory on failure.
    bool StoreLocked(std::string content);

    mutable std::mutex m_mutex;
    std::string m_dataFilePath;
    std::string m_saveFolder;
    std::string m_lastAppended;  // starts empty, which matches no capture path
    // The whole listing while the data file could not be written; empty optional while the file is current.
    std::optional<std::string> m_unsaved;
    QueryResult m_result;
};

}  // namespace storage
