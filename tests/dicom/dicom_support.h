// Shared by the tests of src/dicom: a temporary folder, files in and out of it, and child processes (ffmpeg
// to make fixture stills, dcmdump and dciodvfy to read what the program wrote).
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "storage/temp_folder.h"

namespace dicom_test {

// The storage tests' temporary folder.
using ::TempFolder;

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct Run {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

// Runs the program with its arguments (each quoted for the shell) and collects what it prints.
inline Run RunProgram(const std::vector<std::string>& arguments) {
    std::string command;
    for (const std::string& argument : arguments) command += Quoted(argument) + " ";
    command += "2>&1";
    Run run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The same JPEG with a comment segment of `length` bytes after its start marker: a valid JPEG whose size is
// 4 + length bytes larger, to make files of odd and even length.
inline std::string WithComment(const std::string& jpeg, std::size_t length) {
    std::string segment = "\xFF\xFE";
    segment += static_cast<char>((length + 2) >> 8);
    segment += static_cast<char>((length + 2) & 0xFF);
    segment += std::string(length, 'c');
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

}  // namespace dicom_test
