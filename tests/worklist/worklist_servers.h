#pragma once

// Real modality worklists for the tests, started on loopback with free ports: DCMTK's wlmscpfs over a folder
// of worklist files, and Orthanc with its Modality Worklists plugin over the same kind of folder. The files
// are written as dcmdump text and made into DICOM by DCMTK's dump2dcm; the character sets' bytes (ISO 2022
// escape sequences, Latin-1) go into the files as they are.
#include <string>
#include <vector>

#include "archive/dicom_peers.h"
#include "worklist/query.h"

// One scheduled procedure step of a worklist file.
struct WorklistFileEntry {
    std::string file;  // its file name, without .wl
    std::string charset;
    std::string patientId;
    std::string patientName;  // bytes in the charset
    std::string date;         // scheduled date, YYYYMMDD
    std::string time = "093000";
    std::string station = "VISTREL";
    std::string modality = "ES";
    std::string accession = "A0001";
    std::string procedure = "Laryngoscopy";
    std::string studyUid = "1.2.826.0.1.3680043.10.999.1";
};

// The five patients every worklist test holds for today at VISTREL, endoscopy: a Japanese name in ISO 2022
// (IR 87, with its ideographic and phonetic groups), a Latin-1 name, a UTF-8 name, an ID with letters and
// a ten-digit ID.
inline std::vector<WorklistFileEntry> TodaysPatients() {
    const std::string today = worklist::TodayDicomDate();
    std::vector<WorklistFileEntry> entries;
    WorklistFileEntry yamada{
        "yamada",   "\\ISO 2022 IR 87",
        "00012345", "Yamada^Tarou=\x1b$B;3ED\x1b(B^\x1b$BB@O:\x1b(B=\x1b$B$d$^$@\x1b(B^\x1b$B$?$m$&\x1b(B",
        today,      "090000"};
    yamada.accession = "ACC-1";
    yamada.procedure = "Laryngoscopy";
    yamada.studyUid = "1.2.826.0.1.3680043.10.999.11";
    entries.push_back(yamada);
    WorklistFileEntry mueller{"mueller", "ISO_IR 100", "4711", "M\xfcller^J\xfcrgen", today, "093000"};
    mueller.accession = "ACC-2";
    mueller.procedure = "Nasal endoscopy";
    mueller.studyUid = "1.2.826.0.1.3680043.10.999.12";
    entries.push_back(mueller);
    WorklistFileEntry greek{"greek", "ISO_IR 192", "98765432", "Παπαδόπουλος^Νίκος", today, "100000"};
    greek.accession = "ACC-3";
    greek.studyUid = "1.2.826.0.1.3680043.10.999.13";
    entries.push_back(greek);
    WorklistFileEntry letters{"letters", "ISO_IR 100", "AB123456", "Letters^Anna", today, "103000"};
    letters.studyUid = "1.2.826.0.1.3680043.10.999.14";
    entries.push_back(letters);
    WorklistFileEntry ten{"ten", "ISO_IR 100", "1234567890", "Ten^Digits", today, "110000"};
    ten.studyUid = "1.2.826.0.1.3680043.10.999.15";
    entries.push_back(ten);
    return entries;
}

// Steps the default match leaves out: another station, another modality, yesterday.
inline std::vector<WorklistFileEntry> OtherPatients() {
    const std::string today = worklist::TodayDicomDate();
    WorklistFileEntry station{"station", "ISO_IR 100", "22222222", "Other^Station", today, "120000", "ROOM2"};
    WorklistFileEntry modality{"modality", "ISO_IR 100", "33333333", "Other^Modality", today, "123000"};
    modality.modality = "XC";
    WorklistFileEntry yesterday{"yesterday", "ISO_IR 100", "44444444", "Other^Day", "20000101", "130000"};
    return {station, modality, yesterday};
}

// Writes the entry as <folder><file>.wl; false (with dump2dcm's account in <file>.log) when it failed.
inline bool WriteWorklistFile(const std::string& folder, const WorklistFileEntry& entry) {
    std::string dump;
    const auto line = [&dump](const char* tag, const char* vr, const std::string& value) {
        dump += std::string(tag) + " " + vr + " [" + value + "]\n";
    };
    if (!entry.charset.empty()) line("(0008,0005)", "CS", entry.charset);
    line("(0008,0050)", "SH", entry.accession);
    line("(0010,0010)", "PN", entry.patientName);
    line("(0010,0020)", "LO", entry.patientId);
    line("(0010,0030)", "DA", "19800102");
    line("(0010,0040)", "CS", "M");
    line("(0020,000d)", "UI", entry.studyUid);
    line("(0032,1060)", "LO", entry.procedure);
    line("(0040,1001)", "SH", "RP" + entry.file);
    dump += "(0040,0100) SQ (Sequence with explicit length #=1)\n";
    dump += "  (fffe,e000) na (Item with explicit length #=6)\n";
    dump += "    (0008,0060) CS [" + entry.modality + "]\n";
    dump += "    (0040,0001) AE [" + entry.station + "]\n";
    dump += "    (0040,0002) DA [" + entry.date + "]\n";
    dump += "    (0040,0003) TM [" + entry.time + "]\n";
    dump += "    (0040,0007) LO [" + entry.procedure + "]\n";
    dump += "    (0040,0009) SH [SPS" + entry.file + "]\n";
    dump += "  (fffe,e00d) na (ItemDelimitationItem for re-encoding)\n";
    dump += "(fffe,e0dd) na (SequenceDelimitationItem for re-encod.)\n";
    const std::string base = folder + entry.file;
    WriteFileBytes(base + ".dump", dump);
    int status = 1;
    CommandOutput("dump2dcm -q -g +l 1000000 '" + base + ".dump' '" + base + ".wl' >'" + base + ".log' 2>&1",
                  &status);
    return status == 0;
}

// DCMTK's wlmscpfs answering as WORKLIST from its folder (a subfolder per called AE title).
class WlmScpFs {
public:
    explicit WlmScpFs(const std::vector<WorklistFileEntry>& entries, std::uint16_t port = FreePort())
        : m_port(port) {
        std::filesystem::create_directories(folder());
        WriteFileBytes(folder() + "lockfile", "");
        for (const WorklistFileEntry& entry : entries)
            m_written = WriteWorklistFile(folder(), entry) && m_written;
    }
    // Starts it; false when a file could not be made or it did not listen within a generous bound.
    bool Start() {
        if (!m_written) return false;
        m_process =
            std::make_unique<ChildProcess>(std::vector<std::string>{FindProgram("wlmscpfs"), "-csk", "-dfp",
                                                                    m_root.path(), std::to_string(m_port)},
                                           m_root.path() + "wlmscpfs.log");
        return WaitUntil([&] { return Accepts(m_port); });
    }
    std::uint16_t port() const { return m_port; }
    std::string folder() const { return m_root.path() + "WORKLIST/"; }
    std::string log() const { return ReadFileBytes(m_root.path() + "wlmscpfs.log"); }

private:
    TempFolder m_root;
    std::uint16_t m_port;
    bool m_written = true;
    std::unique_ptr<ChildProcess> m_process;
};

// Orthanc answering worklist queries as WORKLIST through its Modality Worklists plugin.
class OrthancWorklist {
public:
    explicit OrthancWorklist(const std::vector<WorklistFileEntry>& entries)
        : m_dicomPort(FreePort()), m_httpPort(FreePort()) {
        const std::string folder = m_root.path();
        std::filesystem::create_directories(folder + "worklists");
        for (const WorklistFileEntry& entry : entries)
            m_written = WriteWorklistFile(folder + "worklists/", entry) && m_written;
        std::string json = "{\n";
        json += "  \"Name\": \"VistrelTestWorklist\",\n";
        json += "  \"StorageDirectory\": \"" + folder + "storage\",\n";
        json += "  \"IndexDirectory\": \"" + folder + "index\",\n";
        json += "  \"DicomAet\": \"WORKLIST\",\n";
        json += "  \"DicomPort\": " + std::to_string(m_dicomPort) + ",\n";
        json += "  \"HttpPort\": " + std::to_string(m_httpPort) + ",\n";
        json += "  \"RemoteAccessAllowed\": false,\n";
        json += "  \"AuthenticationEnabled\": false,\n";
        json += "  \"DicomCheckCalledAet\": true,\n";
        // Orthanc answers in its default encoding, Latin-1 unless set: UTF-8 keeps every script.
        json += "  \"DefaultEncoding\": \"Utf8\",\n";
        // Orthanc answers worklist queries of the modalities it knows: this program, as VISTREL.
        json += "  \"DicomModalities\": { \"vistrel\": [\"VISTREL\", \"127.0.0.1\", 104] },\n";
        json += "  \"Plugins\": [\"/usr/share/orthanc/plugins/libModalityWorklists.so\"],\n";
        json += "  \"Worklists\": { \"Enable\": true, \"Database\": \"" + folder + "worklists\" }\n";
        json += "}\n";
        WriteFileBytes(folder + "orthanc.json", json);
    }
    bool Start() {
        if (!m_written) return false;
        m_process = std::make_unique<ChildProcess>(
            std::vector<std::string>{FindProgram("Orthanc"), m_root.path() + "orthanc.json"},
            m_root.path() + "orthanc.log");
        return WaitUntil([&] {
            return CommandOutput("curl -s http://127.0.0.1:" + std::to_string(m_httpPort) +
                                 "/system 2>/dev/null")
                       .find("\"DicomAet\"") != std::string::npos;
        });
    }
    std::uint16_t port() const { return m_dicomPort; }
    std::string log() const { return ReadFileBytes(m_root.path() + "orthanc.log"); }

private:
    TempFolder m_root;
    std::uint16_t m_dicomPort;
    std::uint16_t m_httpPort;
    bool m_written = true;
    std::unique_ptr<ChildProcess> m_process;
};
