/*
 * Edits the parts of a zip package through libzip while holding it to the template bounds. Sizes
 * the package declares are checked on opening, and the bytes that really come out are counted
 * again during reading. Written parts wait in m_pending and reach the file only in Close; a
 * package destroyed without Close drops its changes. Close must be the last call, since it gives
 * up the zip handle the other methods use.
 */
#include "library/workbook_package.h"

#include <zip.h>

#include "library/print_workbook.h"

namespace library {

namespace {

std::string Number(std::uint64_t n) {
    return std::to_string(n);
}

// Why a part of `expanded` bytes, stored in `stored` bytes, is more than a template may hold; "" when it is
// not.
std::string ExpansionFailure(const std::string& part, std::uint64_t expanded, std::uint64_t stored) {
    if (expanded > kMaxTemplatePartBytes)
        return "part " + part + " expands to " + Number(expanded) + " bytes, more than the " +
               Number(kMaxTemplatePartBytes) + " a template part may hold";
    // Divided rather than multiplied: a declared size near 2^64 must not wrap around.
    if (expanded > kTemplateRatioFreeBytes && expanded / kMaxTemplateCompressionRatio > stored)
        return "part " + part + " expands from " + Number(stored) + " to " + Number(expanded) +
               " bytes, more than " + Number(kMaxTemplateCompressionRatio) + " times what it is stored in";
    return {};
}

std::string TotalFailure(std::uint64_t expanded) {
    return "the parts expand to " + Number(expanded) + " bytes in all, more than the " +
           Number(kMaxTemplateExpandedBytes) + " a template may hold";
}

}  // namespace

WorkbookPackage::WorkbookPackage(const std::string& path, Open how) : m_path(path) {
    int error = 0;
    // ZIP_EXCL makes opening fail when a file is already at the path, so kNew cannot change an
    // existing one.
    m_zip = zip_open(path.c_str(), how == Open::kNew ? ZIP_CREATE | ZIP_EXCL : 0, &error);
    if (m_zip == nullptr) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        // Copied into a string because the text belongs to `ze` and must not be used after
        // zip_error_fini.
        const std::string why = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw WorkbookFailure{"not a workbook package (" + why + "): " + path};
    }
    try {
        CheckDeclaredSizes();
    } catch (...) {
        zip_discard(m_zip);  // no destructor runs for a constructor that throws
        throw;
    }
}

WorkbookPackage::~WorkbookPackage() {
    // Close sets m_zip to null on success, so this runs only for a package that was never closed
    // or could not be written.
    if (m_zip != nullptr) zip_discard(m_zip);
}

bool WorkbookPackage::Has(const std::string& name) {
    return Current(name) != nullptr || zip_name_locate(m_zip, name.c_str(), 0) >= 0;
}

std::string WorkbookPackage::Read(const std::string& name) {
    // Written data is answered from memory, because libzip does not read back a replaced part
    // before the package is closed. Such reads do not count towards m_expanded.
    if (const std::string* pending = Current(name)) return *pending;
    const zip_int64_t index = zip_name_locate(m_zip, name.c_str(), 0);
    zip_stat_t st;
    zip_stat_init(&st);
    if (index < 0 || zip_stat_index(m_zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
        (st.valid & ZIP_STAT_SIZE) == 0 || (st.valid & ZIP_STAT_COMP_SIZE) == 0)
        throw WorkbookFailure{"part " + name + " missing in " + m_path};
    zip_file_t* f = zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), 0);
    if (f == nullptr) throw WorkbookFailure{"part " + name + " cannot be read in " + m_path};
    std::string data;
    // Problems are collected here rather than thrown inside the loop, so that zip_fclose runs
    // first.
    std::string failure;
    char buffer[1 << 16];
    for (;;) {
        const zip_int64_t got = zip_fread(f, buffer, sizeof buffer);
        if (got <= 0) {
            if (got < 0) failure = "part " + name + " cannot be read in " + m_path;
            break;
        }
        data.append(buffer, static_cast<std::size_t>(got));
        // Counts over the package's whole life, so reading the same part twice adds its size
        // twice.
        m_expanded += static_cast<std::uint64_t>(got);
        // Checked after each block, so a part can pass a bound by at most one buffer of 65536
        // bytes before reading stops.
        failure = ExpansionFailure(name, data.size(), st.comp_size);
        if (failure.empty() && m_expanded > kMaxTemplateExpandedBytes) failure = TotalFailure(m_expanded);
        if (!failure.empty()) break;
    }
    zip_fclose(f);
    // Catches a part that ends early as well as one that runs past its declared size while staying
    // within the bounds.
    if (failure.empty() && data.size() != st.size) failure = "part " + name + " cannot be read in " + m_path;
    if (!failure.empty()) throw WorkbookFailure{failure};
    return data;
}

void WorkbookPackage::Write(const std::string& name, std::string data) {
    // A deque keeps its elements in place when more are added. In a vector the strings could move,
    // and libzip would be left with pointers to their old places.
    m_pending.emplace_back(name, std::move(data));
    const std::string& kept = m_pending.back().second;
    // The final 0 tells libzip neither to copy nor to free the data, so `kept` must stay unchanged
    // until Close.
    zip_source_t* source = zip_source_buffer(m_zip, kept.data(), kept.size(), 0);
    if (source == nullptr) throw WorkbookFailure{"cannot add " + name + " to " + m_path};
    if (zip_file_add(m_zip, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        // libzip takes over the source only when the add succeeds; after a failure it has to be
        // freed here.
        zip_source_free(source);
        throw WorkbookFailure{"cannot add " + name + " to " + m_path + ": " + zip_strerror(m_zip)};
    }
}

void WorkbookPackage::Close() {
    // After a failed zip_close the handle is still open, so m_zip stays set and the destructor
    // discards it.
    if (zip_close(m_zip) != 0) throw WorkbookFailure{"cannot write " + m_path + ": " + zip_strerror(m_zip)};
    m_zip = nullptr;
}

// Refuses, before anything is read, a package whose central directory already says it is more than a
// template may be: too many parts, a part too large or packed too tightly, too much in all.
void WorkbookPackage::CheckDeclaredSizes() {
    // A package just started with kNew has no entries and passes.
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    if (count < 0) throw WorkbookFailure{"not a workbook package: " + m_path};
    if (static_cast<std::uint64_t>(count) > kMaxTemplateParts)
        throw WorkbookFailure{"the package holds " + Number(static_cast<std::uint64_t>(count)) +
                              " parts, more than the " + Number(kMaxTemplateParts) + " a template may hold"};
    std::uint64_t total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, i, 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0 ||
            (st.valid & ZIP_STAT_COMP_SIZE) == 0)
            throw WorkbookFailure{"part " + Number(i) + " cannot be read in " + m_path};
        // A part without a name is reported by its index.
        const std::string name = (st.valid & ZIP_STAT_NAME) != 0 ? st.name : Number(i);
        const std::string failure = ExpansionFailure(name, st.size, st.comp_size);
        if (!failure.empty()) throw WorkbookFailure{failure};
        total += st.size;  // each at most kMaxTemplatePartBytes: no wrap-around
        if (total > kMaxTemplateExpandedBytes) throw WorkbookFailure{TotalFailure(total)};
    }
}

const std::string* WorkbookPackage::Current(const std::string& name) const {
    // Searched from the newest entry, because a part written twice is in the list twice and the
    // later data counts.
    for (auto it = m_pending.rbegin(); it != m_pending.rend(); ++it)
        if (it->first == name) return &it->second;
    return nullptr;
}

// Fills gaps: with image1.png and image3.png present, "image" and ".png" give image2.png. The name
// is not reserved, so a second call returns the same one until a part is written under it.
std::string FreePartName(WorkbookPackage& pkg, const std::string& stem, const std::string& ext) {
    for (int n = 1;; ++n) {
        const std::string name = stem + std::to_string(n) + ext;
        if (!pkg.Has(name)) return name;
    }
}

}  // namespace library
