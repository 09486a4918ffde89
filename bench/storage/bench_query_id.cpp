// Every examination start, capture and search re-reads the whole data file for one patient ID.
// Compared with `grep -c <the 8-digit id>` on the same file.
#include <cstdio>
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
    // Not to /dev/null: GNU grep then stops at the first match, counting nothing.
    const std::string grepCommand = "grep -c 00031234 '" + dataPath + "' > '" + scratch.path() + "grep.out'";
    RunShell(grepCommand);  // warm the page cache
    index.QueryId(id, true);

    constexpr int kRuns = 7;
    bool grepOk = true;
    const double grepMs = BestMillis(kRuns, [&] { grepOk = RunShell(grepCommand) && grepOk; });
    const double queryMs = BestMillis(kRuns, [&] { index.QueryId(id, true); });
    const storage::QueryResult result = index.Snapshot();

    std::printf("QueryId: %d lines read, %d matches, best of %d: %.1f ms\n", result.fileTotal,
                result.idMatchCount, kRuns, queryMs);
    std::printf("grep -c, best of %d: %.1f ms%s\n", kRuns, grepMs, grepOk ? "" : " (failed)");
    std::printf("ratio QueryId / grep = %.2fx (goal <= 1.5x)\n", queryMs / grepMs);
    return result.fileTotal == kLines && result.idMatchCount == kLines / kPatients && grepOk ? 0 : 1;
}
