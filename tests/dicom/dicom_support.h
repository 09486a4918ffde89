// Shared by the tests of src/dicom: a temporary folder, files in and out of it, and child processes (ffmpeg
// to make fixture stills, dcmdump and dciodvfy to read what the program wrote).
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <gtest/gtest.h>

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

// A program's output line by line, without the line ends.
inline std::vector<std::string> OutputLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The errors dciodvfy finds in the object at `path` (its "Error" lines), after it took the object as the
// IOD named `iod` ("VLEndoscopicImage"). Its warnings are printed to the test's log.
inline std::vector<std::string> VerifierErrors(const std::string& path, const std::string& iod) {
    const Run run = RunProgram({"dciodvfy", path});
    std::vector<std::string> errors;
    for (const std::string& line : OutputLines(run.output)) {
        if (line.find("Error") != std::string::npos) errors.push_back(line);
        if (line.find("Warning") != std::string::npos) std::printf("dciodvfy: %s\n", line.c_str());
    }
    EXPECT_NE(run.output.find(iod), std::string::npos)
        << "dciodvfy did not take the object as " << iod << ":\n"
        << run.output;
    return errors;
}

// The values dcmdump prints for the object's top-level attributes, by "gggg,eeee": "[text]" without its
// brackets, a number, or "(no value available)".
inline std::map<std::string, std::string> Dumped(const std::string& path) {
    const Run run = RunProgram({"dcmdump", "-Un", "+L", path});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::map<std::string, std::string> values;
    // "(gggg,eeee) VR value  # length, multiplicity Name"
    for (const std::string& line : OutputLines(run.output)) {
        if (line.size() < 15 || line[0] != '(' || line[10] != ')') continue;
        std::string value = line.substr(15, line.find('#') - 15);
        value.erase(value.find_last_not_of(' ') + 1);
        if (value.size() >= 2 && value.front() == '[' && value.back() == ']')
            value = value.substr(1, value.size() - 2);
        values[line.substr(1, 9)] = value;
    }
    return values;
}

// The fragments of the pixel data as DCMTK reads them back, after the offset table, which `offsetTable`
// receives (its length).
inline std::vector<std::string> Fragments(const std::string& path, E_TransferSyntax transferSyntax,
                                          unsigned long* offsetTable = nullptr) {
    DcmFileFormat file;
    EXPECT_TRUE(file.loadFile(OFFilename(path.c_str())).good());
    DcmElement* element = nullptr;
    EXPECT_TRUE(file.getDataset()->findAndGetElement(DCM_PixelData, element).good());
    std::vector<std::string> fragments;
    DcmPixelData* pixelData = dynamic_cast<DcmPixelData*>(element);
    if (pixelData == nullptr) return fragments;
    DcmPixelSequence* sequence = nullptr;
    EXPECT_TRUE(pixelData->getEncapsulatedRepresentation(transferSyntax, nullptr, sequence).good());
    if (sequence == nullptr) return fragments;
    DcmPixelItem* table = nullptr;
    if (offsetTable != nullptr && sequence->getItem(table, 0).good()) *offsetTable = table->getLength();
    for (unsigned long i = 1; i < sequence->card(); ++i) {
        DcmPixelItem* item = nullptr;
        Uint8* bytes = nullptr;
        if (sequence->getItem(item, i).bad() || item->getUint8Array(bytes).bad()) break;
        fragments.emplace_back(reinterpret_cast<const char*>(bytes), item->getLength());
    }
    return fragments;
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
