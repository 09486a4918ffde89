#pragma once

// The zip package of a workbook opened for editing: its parts read within the template bounds
// (print_workbook.h) and parts added or replaced, written when closed. A package beyond the bounds is
// refused when opened, or when a part read proves larger than its header said.

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

struct zip;

namespace library {

// What stopped the workbook, naming the part or the file. Thrown while a workbook is built and turned into
// the outcome's error at the end.
struct WorkbookFailure {
    std::string text;
};

class WorkbookPackage {
public:
    enum class Open { kExisting, kNew };
    // Opens the package at path for editing; throws WorkbookFailure when it is no package or beyond the
    // bounds. kNew starts an empty package at a path where no file may be yet.
    explicit WorkbookPackage(const std::string& path, Open how = Open::kExisting);
    ~WorkbookPackage();
    WorkbookPackage(const WorkbookPackage&) = delete;
    WorkbookPackage& operator=(const WorkbookPackage&) = delete;

    bool Has(const std::string& name);

    // The part as far as it really goes: what its header declares only has to agree at the end. Reading
    // stops as soon as the part, or all parts read so far, pass the template's bounds.
    std::string Read(const std::string& name);

    // Adds the part, or replaces it; the data is kept until Close, when libzip reads it.
    void Write(const std::string& name, std::string data);

    // Writes the package to its file.
    void Close();

private:
    void CheckDeclaredSizes();
    const std::string* Current(const std::string& name) const;

    std::string m_path;
    struct zip* m_zip = nullptr;
    std::uint64_t m_expanded = 0;  // bytes of every part read so far
    std::deque<std::pair<std::string, std::string>> m_pending;
};

// The first part name "<stem><n><ext>" the package does not hold.
std::string FreePartName(WorkbookPackage& pkg, const std::string& stem, const std::string& ext);

}  // namespace library
