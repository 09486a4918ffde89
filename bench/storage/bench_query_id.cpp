// Every examination start, capture and search re-reads the whole data file for one patient ID.
// Compared with `grep -c <the 8-digit id>` on the same file, as measured and with grep's start-up taken out.
#include <cstdio>
#include <fstream>
#include <string>

#include "bench_common.h"
#include "storage/file_index.h"

namespace {

constexpr int kLines = 1000000;
constexpr int kPatients = 50000;

}  // namespace

int main() {
    ScratchFolder scratch;
    if (scratch.path().empty()) return 1;
    const std::string dataPath = scratch.path() + "Vistrel_data.txt";
    std::printf("bench_query_id: generating %d lines for %d patients...\n", kLines, kPatients);
    if (!MakeDataFile(dataPath, kLines, kPatients)) {
        std::fprintf(stderr, "bench_query_id: cannot write the data file\n");
        return 1;
    }

    const int id = 31234;
    storage::FileIndex index(dataPath, scratch.path() + "gazou/");
    const std::string emptyPath = scratch.path() + "empty.txt";
    if (!std::ofstream(emptyPath)) return 1;
    // Not to /dev/null: GNU grep then stops at the first match, counting nothing.
    const std::string out = " > '" + scratch.path() + "grep.out'";
    const std::string grepCommand = "grep -c 00031234 '" + dataPath + "'" + out;
    const std::string emptyCommand = "grep -c 00031234 '" + emptyPath + "'" + out;
    RunShell(grepCommand);  // warm the page cache
    index.QueryId(id, true);

    const Comparison c = Compare(grepCommand, emptyCommand, [&] { index.QueryId(id, true); });
    const storage::QueryResult result = index.Snapshot();
    std::printf("QueryId: %d lines read, %d matches\n", result.fileTotal, result.idMatchCount);
    Report("QueryId", c, "goal <= 1.5x");
    return result.fileTotal == kLines && result.idMatchCount == kLines / kPatients && c.grepOk ? 0 : 1;
}
