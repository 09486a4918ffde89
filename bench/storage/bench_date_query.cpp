// The search by date and the "All files" view of the reference categories read the whole data file, like
// the per-ID query. Each is compared with `grep -c` of the same text on the same file, in the same run:
// once as measured (grep's process start-up included) and once with grep's start-up taken out, timed the
// same way on an empty file. Medians of the same number of interleaved runs on both sides.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench_common.h"
#include "storage/file_index.h"

namespace {

constexpr int kLines = 1000000;
constexpr int kPatients = 50000;
constexpr int kReferenceEvery = 250;  // 4,000 reference captures: the search reads the whole file
// Line 17 is 18 June 2024 (see MakeDataFile); so is every 420th line after it.
const char* const kDate = "20240618";

int GrepCount(const std::string& text, const std::string& path) {
    const std::string command = "grep -c -- '" + text + "' '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    int count = -1;
    if (std::fscanf(pipe, "%d", &count) != 1) count = -1;
    ::pclose(pipe);
    return count;
}

}  // namespace

int main() {
    ScratchFolder scratch;
    if (scratch.path().empty()) return 1;
    const std::string dataPath = scratch.path() + "Vistrel_data.txt";
    const std::string emptyPath = scratch.path() + "empty.txt";
    std::printf("bench_date_query: generating %d lines for %d patients, a reference capture every %d...\n",
                kLines, kPatients, kReferenceEvery);
    if (!MakeDataFile(dataPath, kLines, kPatients, kReferenceEvery) || !std::ofstream(emptyPath)) {
        std::fprintf(stderr, "bench_date_query: cannot write the data file\n");
        return 1;
    }

    storage::FileIndex index(dataPath, scratch.path() + "gazou/");
    // Not to /dev/null: GNU grep then stops at the first match, counting nothing.
    const std::string out = " > '" + scratch.path() + "grep.out'";
    const std::string dateGrep = std::string("grep -c ") + kDate + " '" + dataPath + "'" + out;
    const std::string dateEmpty = std::string("grep -c ") + kDate + " '" + emptyPath + "'" + out;
    const std::string referenceGrep = "grep -c /9 '" + dataPath + "'" + out;
    const std::string referenceEmpty = "grep -c /9 '" + emptyPath + "'" + out;
    RunShell(dateGrep);  // warm the page cache
    index.DateQuery(kDate);

    storage::DateQueryResult found;
    const Comparison date = Compare(dateGrep, dateEmpty, [&] { found = index.DateQuery(kDate); });
    const int grepDate = GrepCount(kDate, dataPath);
    std::printf("DateQuery(%s): %d lines read, %d listed (grep -c: %d)\n", kDate, found.fileTotal,
                found.dateMatchCount, grepDate);
    Report("DateQuery", date);

    const Comparison reference = Compare(referenceGrep, referenceEmpty, [&] { index.ReferenceQuery(); });
    const storage::QueryResult all = index.Snapshot();
    const int grepReference = GrepCount("/9", dataPath);
    std::printf("ReferenceQuery: %d lines read, %d matched, %zu listed (grep -c /9: %d)\n", all.fileTotal,
                all.idMatchCount, all.idFileList.size(), grepReference);
    Report("ReferenceQuery", reference);

    const bool same = found.fileTotal == kLines && found.dateMatchCount == grepDate &&
                      all.fileTotal == kLines && all.idMatchCount == grepReference;
    return same && date.grepOk && reference.grepOk ? 0 : 1;
}
