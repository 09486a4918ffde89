// The worklist query against real worklists started on loopback: DCMTK's wlmscpfs and Orthanc's plugin.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "worklist/query.h"
#include "worklist_servers.h"

namespace {

using worklist::Entry;
using worklist::QueryResult;

// Starts a worklist server over generated entries, queries it and checks the entries, or the
// outcome and reason, that come back. WorklistServers runs its tests against both servers through
// one small interface, while the tests after it create a server directly or do without one. A
// server has to be started before it is queried, and its log goes into many of the failure
// messages. The titles set here must match the servers' setup: WORKLIST is wlmscpfs's subfolder
// and Orthanc's own title, and VISTREL is both the caller Orthanc knows and the entries' default
// station.
worklist::WorklistSettings WorklistAt(std::uint16_t port) {
    worklist::WorklistSettings settings;
    settings.worklist_ae_title = "WORKLIST";
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.own_ae_title = "VISTREL";
    return settings;
}

// Keyed by patient ID for lookup. A repeated ID keeps only its last entry and the order of the
// answer is lost, so checks on order or on the raw count must use result.entries.
std::map<std::string, Entry> ById(const QueryResult& result) {
    std::map<std::string, Entry> entries;
    for (const Entry& entry : result.entries) entries[entry.patient_id] = entry;
    return entries;
}

// Either server, started over the given entries.
class Server {
public:
    // The fixture deletes the server through this base, so the destructor must be virtual for the
    // wrapped server to be destroyed too.
    virtual ~Server() = default;
    virtual bool Start() = 0;
    virtual std::uint16_t port() const = 0;
    virtual std::string log() const = 0;
};

// The two server classes have no common base, so this wrapper forwards to whichever one it is
// given by matching member names. Kind is the template parameter here, not the enum declared
// below.
template <typename Kind>
class ServerOf : public Server {
public:
    explicit ServerOf(const std::vector<WorklistFileEntry>& entries) : m_server(entries) {}
    bool Start() override { return m_server.Start(); }
    std::uint16_t port() const override { return m_server.port(); }
    std::string log() const override { return m_server.log(); }

private:
    Kind m_server;
};

enum class Kind { kWlmScpFs, kOrthanc };

// Whatever is not kWlmScpFs becomes Orthanc, so a further kind needs its own branch here and its
// own name in the instantiation below.
std::unique_ptr<Server> MakeServer(Kind kind, const std::vector<WorklistFileEntry>& entries) {
    if (kind == Kind::kWlmScpFs) return std::make_unique<ServerOf<WlmScpFs>>(entries);
    return std::make_unique<ServerOf<OrthancWorklist>>(entries);
}

std::vector<WorklistFileEntry> AllPatients() {
    std::vector<WorklistFileEntry> entries = TodaysPatients();
    for (const WorklistFileEntry& other : OtherPatients()) entries.push_back(other);
    return entries;
}

class WorklistServers : public testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        // Runs before each test, so every test gets a fresh server over all eight entries. When
        // the assertion below fails, the test body is not run.
        server = MakeServer(GetParam(), AllPatients());
        ASSERT_TRUE(server->Start()) << server->log();
    }
    std::unique_ptr<Server> server;
};

TEST_P(WorklistServers, TodaysStepsAtThisStationDecodedFromTheirCharacterSets) {
    const QueryResult result =
        worklist::QueryWorklist(WorklistAt(server->port()), worklist::TodayDicomDate());
    ASSERT_TRUE(result.ok()) << result.result.reason << "\n" << server->log();
    const auto entries = ById(result);
    // Five of the eight entries match; the ones for ROOM2, for modality XC and for 20000101 stay
    // out. This has to be an ASSERT, since at() below throws on a missing ID.
    ASSERT_EQ(entries.size(), 5u) << server->log();

    const Entry& yamada = entries.at("00012345");
    EXPECT_EQ(yamada.patient_name, "Yamada^Tarou=山田^太郎=やまだ^たろう");
    EXPECT_EQ(yamada.ReadableName(), "Yamada Tarou (山田 太郎 / やまだ たろう)");
    EXPECT_EQ(yamada.ReadableTime(), "09:00");
    EXPECT_EQ(yamada.scheduled_date, worklist::TodayDicomDate());
    EXPECT_EQ(yamada.birth_date, "19800102");
    EXPECT_EQ(yamada.sex, "M");
    EXPECT_EQ(yamada.accession_number, "ACC-1");
    EXPECT_EQ(yamada.requested_procedure_description, "Laryngoscopy");
    EXPECT_EQ(yamada.study_instance_uid, "1.2.826.0.1.3680043.10.999.11");
    EXPECT_TRUE(yamada.capture_id.choosable);
    EXPECT_EQ(yamada.capture_id.id, 12345);

    EXPECT_EQ(entries.at("4711").ReadableName(), "Müller Jürgen");
    EXPECT_EQ(entries.at("4711").requested_procedure_description, "Nasal endoscopy");
    EXPECT_EQ(entries.at("98765432").ReadableName(), "Παπαδόπουλος Νίκος");

    // IDs the keypad cannot take are listed as sent, not choosable.
    EXPECT_FALSE(entries.at("AB123456").capture_id.choosable);
    EXPECT_NE(entries.at("AB123456").capture_id.reason.find("other than digits"), std::string::npos);
    EXPECT_FALSE(entries.at("1234567890").capture_id.choosable);
    EXPECT_NE(entries.at("1234567890").capture_id.reason.find("more than eight digits"), std::string::npos);

    // In the order of the day.
    ASSERT_EQ(result.entries.size(), 5u);
    // The entries run from 09:00 to 11:00. By file name "greek" would come first and "yamada"
    // last, so this pair shows that the order follows the time.
    EXPECT_EQ(result.entries.front().patient_id, "00012345");
    EXPECT_EQ(result.entries.back().patient_id, "1234567890");
}

TEST_P(WorklistServers, TheSettingsWidenStationAndModality) {
    worklist::WorklistSettings settings = WorklistAt(server->port());
    settings.any_station = true;
    QueryResult result = worklist::QueryWorklist(settings, worklist::TodayDicomDate());
    ASSERT_TRUE(result.ok()) << result.result.reason;
    // The five default entries plus the one at ROOM2; the XC entry is still left out by its
    // modality.
    EXPECT_EQ(ById(result).size(), 6u);
    EXPECT_EQ(ById(result).count("22222222"), 1u);

    // Switched back so that the next count shows the effect of the modality alone.
    settings.any_station = false;
    settings.any_modality = true;
    result = worklist::QueryWorklist(settings, worklist::TodayDicomDate());
    ASSERT_TRUE(result.ok()) << result.result.reason;
    EXPECT_EQ(ById(result).size(), 6u);
    EXPECT_EQ(ById(result).count("33333333"), 1u);

    // Another day's steps only on that day.
    result = worklist::QueryWorklist(WorklistAt(server->port()), "20000101");
    ASSERT_TRUE(result.ok()) << result.result.reason;
    ASSERT_EQ(result.entries.size(), 1u);
    EXPECT_EQ(result.entries.front().patient_id, "44444444");
}

TEST_P(WorklistServers, MoreEntriesThanAllowedRefuseTheAnswer) {
    worklist::AnswerLimits limits;
    // Five entries match, so a limit of three is exceeded. The checks below expect no entries at
    // all, not the first three.
    limits.max_entries = 3;
    const QueryResult result =
        worklist::QueryWorklist(WorklistAt(server->port()), worklist::TodayDicomDate(), nullptr, limits);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.entries.empty());
    EXPECT_NE(result.result.reason.find("more than 3 entries"), std::string::npos) << result.result.reason;
    // The association is still usable for the next query.
    EXPECT_TRUE(worklist::QueryWorklist(WorklistAt(server->port()), worklist::TodayDicomDate()).ok());
}

INSTANTIATE_TEST_SUITE_P(Servers, WorklistServers, testing::Values(Kind::kWlmScpFs, Kind::kOrthanc),
                         [](const testing::TestParamInfo<Kind>& row) {
                             return std::string(row.param == Kind::kWlmScpFs ? "wlmscpfs" : "orthanc");
                         });

// Answers that are refused as a whole: a value far longer than any the query asks for, and a character set
// nobody can decode.
struct RefusedCase {
    const char* name;
    std::string charset;
    std::string patientName;
    std::string reason;
};

class RefusedAnswers : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedAnswers, AreRefusedWithTheReason) {
    std::vector<WorklistFileEntry> entries = TodaysPatients();
    // Only the second entry is altered and the other four stay valid, so the test shows that a
    // single bad entry refuses the whole answer.
    entries[1].charset = GetParam().charset;
    entries[1].patientName = GetParam().patientName;
    WlmScpFs server(entries);
    ASSERT_TRUE(server.Start()) << server.log();
    const QueryResult result = worklist::QueryWorklist(WorklistAt(server.port()), worklist::TodayDicomDate());
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.entries.empty());
    EXPECT_NE(result.result.reason.find(GetParam().reason), std::string::npos) << result.result.reason;
}

// The huge name is 60002 bytes long against the 1024 allowed. It gets into the worklist file
// because dump2dcm is run with a line limit of 1000000. The expected text starts after the byte
// count, so the exact number is not checked.
INSTANTIATE_TEST_SUITE_P(
    Values, RefusedAnswers,
    testing::Values(RefusedCase{"huge_name", "ISO_IR 100", std::string(60000, 'A') + "^B",
                                "bytes in (0010,0010), more than the 1024 allowed"},
                    RefusedCase{"unknown_character_set", "ISO_IR 999", "Name^Unknown",
                                "cannot be decoded from its character set \"ISO_IR 999\""}),
    [](const testing::TestParamInfo<RefusedCase>& row) { return std::string(row.param.name); });

TEST(WorklistDown, ReportsWhyNotReachable) {
    // Nothing is started on this port, so the connection itself fails, unlike the listener below
    // that never answers.
    const QueryResult refused = worklist::QueryWorklist(WorklistAt(FreePort()), worklist::TodayDicomDate());
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.result.outcome, archive::Outcome::kRefused);
    EXPECT_NE(refused.result.reason.find("refused"), std::string::npos) << refused.result.reason;

    SilentListener silent;
    const QueryResult silence =
        worklist::QueryWorklist(WorklistAt(silent.port()), worklist::TodayDicomDate());
    // The query has to give up by itself here, so this test takes as long as its time limit.
    EXPECT_EQ(silence.result.outcome, archive::Outcome::kTimeout) << silence.result.reason;
    // The text stops at the colon because the port differs from run to run.
    EXPECT_NE(silence.result.reason.find("no answer from the worklist at 127.0.0.1:"), std::string::npos)
        << silence.result.reason;
}

// Uses Orthanc because its configuration turns on DicomCheckCalledAet, which makes it reject an
// association that calls it by another title.
TEST(WorklistDown, AWrongWorklistAeTitleIsRejectedAndSaysWorklist) {
    OrthancWorklist server(TodaysPatients());
    ASSERT_TRUE(server.Start()) << server.log();
    worklist::WorklistSettings settings = WorklistAt(server.port());
    settings.worklist_ae_title = "NOT_IT";
    const QueryResult result = worklist::QueryWorklist(settings, worklist::TodayDicomDate());
    EXPECT_EQ(result.result.outcome, archive::Outcome::kRejected) << result.result.reason;
    // With a start position of 0, rfind can match only at the beginning, so the reason has to open
    // with these words.
    EXPECT_EQ(result.result.reason.rfind("the worklist NOT_IT", 0), 0u) << result.result.reason;
}

}  // namespace
