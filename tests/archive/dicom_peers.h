#pragma once

// Real DICOM servers for the archive's tests, started as child processes on loopback with free ports and
// stopped (killed and waited for) when their object goes, whatever the test did.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "storage/temp_folder.h"

// A TCP port on loopback nobody listens on at the moment of asking.
inline std::uint16_t FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

inline bool Accepts(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// The program's full path, looked for in PATH and the system folders (Orthanc lives in /usr/sbin).
inline std::string FindProgram(const std::string& name) {
    std::string folders = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    folders += ":/usr/sbin:/usr/bin:/sbin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t colon = folders.find(':', start);
        const std::string folder = folders.substr(start, colon == std::string::npos ? colon : colon - start);
        const std::string candidate = folder + "/" + name;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return "";
}

// A child process, its output in a log file; killed and waited for when destroyed.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& args, const std::string& log) {
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
            }
            std::vector<char*> argv;
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running() {
        if (m_pid <= 0) return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) m_pid = -1;
        return m_pid > 0;
    }
    void Stop() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

// Waits (up to a generous minute) until the check holds; false if it never did.
template <typename Check>
bool WaitUntil(Check check, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (check()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return check();
}

// What a shell command printed; the command's exit status in `status`.
inline std::string CommandOutput(const std::string& command, int* status = nullptr) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int result = ::pclose(pipe);
    if (status != nullptr) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

// A small still made by ffmpeg and wrapped by DCMTK's img2dcm as a DICOM file (secondary capture, JPEG
// baseline); its path, or empty when either tool failed. The tools' output goes to <path>.log.
inline std::string MakeDicomFile(const std::string& folder, const std::string& name) {
    const std::string jpeg = folder + name + ".jpg";
    const std::string dicom = folder + name + ".dcm";
    const std::string log = folder + name + ".log";
    int status = 1;
    CommandOutput("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=64x48 -frames:v 1 '" + jpeg +
                      "' >'" + log + "' 2>&1 && img2dcm '" + jpeg + "' '" + dicom + "' >>'" + log + "' 2>&1",
                  &status);
    return status == 0 ? dicom : "";
}

// A DICOM file's tag as dcmdump prints it (the bracketed value).
inline std::string DicomValue(const std::string& file, const std::string& tag) {
    const std::string line = CommandOutput("dcmdump -Un +P " + tag + " '" + file + "' 2>/dev/null");
    const std::size_t open = line.find('[');
    const std::size_t close = line.find(']', open);
    return open == std::string::npos || close == std::string::npos ? ""
                                                                   : line.substr(open + 1, close - open - 1);
}

// DCMTK's storescp as the archive: stores what it receives in its folder.
class StoreScp {
public:
    explicit StoreScp(std::string aeTitle = "ARCHIVE", std::uint16_t port = FreePort())
        : m_port(port), m_aeTitle(std::move(aeTitle)) {
        std::filesystem::create_directories(received());
    }
    // Starts it; false if it did not listen within a generous bound.
    bool Start(const std::vector<std::string>& extra = {"+xa"}) {
        std::vector<std::string> args = {FindProgram("storescp"), "--aetitle", m_aeTitle,
                                         "--output-directory", received()};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(std::to_string(m_port));
        m_process = std::make_unique<ChildProcess>(args, m_folder.path() + "storescp.log");
        return WaitUntil([&] { return Accepts(m_port); });
    }
    void Stop() { m_process.reset(); }
    std::uint16_t port() const { return m_port; }
    std::string received() const { return m_folder.path() + "received/"; }
    // The files received, by SOP instance UID.
    std::vector<std::string> ReceivedInstances() const {
        std::vector<std::string> uids;
        for (const auto& entry : std::filesystem::directory_iterator(received()))
            uids.push_back(DicomValue(entry.path().string(), "SOPInstanceUID"));
        return uids;
    }
    std::string log() const { return ReadFileBytes(m_folder.path() + "storescp.log"); }

private:
    TempFolder m_folder;
    std::uint16_t m_port;
    std::string m_aeTitle;
    std::unique_ptr<ChildProcess> m_process;
};

// What an Orthanc archive does besides the usual.
struct OrthancExtras {
    bool verbose = false;    // its log tells every association ("Association Received from AET …")
    std::string onReceived;  // Lua run first for every instance received (`dicom` holds its tags)
};

// Orthanc as the archive, with its storage and index in a temporary folder, checking the called AE title,
// and knowing Vistrel (AE title, loopback, own port) as a modality to send commitment reports to.
class OrthancArchive {
public:
    OrthancArchive(const std::string& ownAeTitle, std::uint16_t ownPort, OrthancExtras extras = {})
        : m_dicomPort(FreePort()), m_httpPort(FreePort()), m_verbose(extras.verbose) {
        const std::string config = m_folder.path() + "orthanc.json";
        const std::string folder = m_folder.path();
        std::string json = "{\n";
        json += "  \"Name\": \"VistrelTestArchive\",\n";
        json += "  \"StorageDirectory\": \"" + folder + "storage\",\n";
        json += "  \"IndexDirectory\": \"" + folder + "index\",\n";
        json += "  \"DicomAet\": \"ARCHIVE\",\n";
        json += "  \"DicomPort\": " + std::to_string(m_dicomPort) + ",\n";
        json += "  \"HttpPort\": " + std::to_string(m_httpPort) + ",\n";
        json += "  \"RemoteAccessAllowed\": false,\n";
        json += "  \"AuthenticationEnabled\": false,\n";
        json += "  \"DicomCheckCalledAet\": true,\n";
        json += "  \"DicomAlwaysAllowEcho\": true,\n";
        json += "  \"DicomAlwaysAllowStore\": true,\n";
        json += "  \"DicomScuTimeout\": 5,\n";
        json += "  \"Plugins\": [],\n";
        // Every instance received, stored before or not, is written down: an object sent twice shows.
        const std::string lua = "function ReceivedInstanceFilter(dicom, origin, info)\n" + extras.onReceived +
                                "  local f = io.open(\"" + folder +
                                "received.txt\", \"a\")\n"
                                "  f:write(dicom.SOPInstanceUID .. \"\\n\")\n"
                                "  f:close()\n"
                                "  return true\n"
                                "end\n";
        WriteFileBytes(folder + "received.lua", lua);
        json += "  \"LuaScripts\": [\"" + folder + "received.lua\"],\n";
        json += "  \"DicomModalities\": { \"vistrel\": [\"" + ownAeTitle + "\", \"127.0.0.1\", " +
                std::to_string(ownPort) + "] }\n";
        json += "}\n";
        WriteFileBytes(config, json);
        Launch();
    }
    // Kills the archive at once (SIGKILL), as a crash would, and waits for it to end.
    void Kill() { m_process.reset(); }
    // Starts the archive again on the same storage, index and ports (WaitReady tells when it is up).
    void Restart() {
        Kill();
        ++m_runs;
        Launch();
    }
    bool running() { return m_process && m_process->running(); }
    // Whether its REST interface answered within a generous bound.
    bool WaitReady() {
        return WaitUntil([&] { return Rest("GET", "/system").find("\"DicomAet\"") != std::string::npos; });
    }
    std::uint16_t dicom_port() const { return m_dicomPort; }
    std::uint16_t http_port() const { return m_httpPort; }
    std::string Rest(const std::string& method, const std::string& uri, const std::string& body = "") const {
        std::string command =
            "curl -s -X " + method + " http://127.0.0.1:" + std::to_string(m_httpPort) + uri;
        if (!body.empty()) command += " --data-binary '" + body + "'";
        return CommandOutput(command + " 2>/dev/null");
    }
    // How many instances of that SOP instance UID the archive holds.
    int CountInstances(const std::string& sopInstanceUid) const {
        const std::string found = Rest("POST", "/tools/lookup", sopInstanceUid);
        int count = 0;
        for (std::size_t at = found.find("\"Instance\""); at != std::string::npos;
             at = found.find("\"Instance\"", at + 1))
            ++count;
        return count;
    }
    // How many times an instance of that SOP instance UID was received, counting each sending.
    int TimesReceived(const std::string& sopInstanceUid) const {
        const std::string received = ReadFileBytes(m_folder.path() + "received.txt");
        int count = 0;
        std::size_t start = 0;
        for (std::size_t end = received.find('\n'); end != std::string::npos;
             end = received.find('\n', start)) {
            count += received.compare(start, end - start, sopInstanceUid) == 0 ? 1 : 0;
            start = end + 1;
        }
        return count;
    }
    // What the archive's latest run wrote.
    std::string log() const { return ReadFileBytes(logPath()); }
    // What all its runs wrote.
    std::string logs() const {
        std::string all;
        for (int run = 1; run <= m_runs; ++run) all += ReadFileBytes(logPath(run));
        return all;
    }

private:
    std::string logPath(int run = 0) const {
        if (run == 0) run = m_runs;
        return m_folder.path() + (run == 1 ? "orthanc.log" : "orthanc." + std::to_string(run) + ".log");
    }
    void Launch() {
        std::vector<std::string> args = {FindProgram("Orthanc")};
        if (m_verbose) args.push_back("--verbose");
        args.push_back(m_folder.path() + "orthanc.json");
        m_process = std::make_unique<ChildProcess>(args, logPath());
    }

    TempFolder m_folder;
    std::uint16_t m_dicomPort;
    std::uint16_t m_httpPort;
    bool m_verbose = false;
    int m_runs = 1;
    std::unique_ptr<ChildProcess> m_process;
};

// A TCP listener that never answers: connections are taken by the system and then nothing happens.
class SilentListener {
public:
    SilentListener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(m_fd, 16) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(m_fd); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    std::uint16_t port() const { return m_port; }

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};
