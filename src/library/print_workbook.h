#pragma once

// A workbook made from a spreadsheet template with the print composite on it. An .xlsx is a zip package of
// XML parts: the template's bytes are copied to a new file in the workbook folder, and in that copy the
// picture is added as an embedded image on the sheet the template opens on, at a given place and size in
// points. The template itself is only read.

#include <cstdint>
#include <string>

#include "storage/capture_names.h"

namespace library {

struct PicturePlacement {
    double leftPoints = 10.0;
    double topPoints = 10.0;
    double widthPoints = 0.0;
    double heightPoints = 0.0;
};

// Spreadsheet drawings measure in EMUs: 12700 to the point.
long long PointsToEmu(double points);

// What a template may hold. A print template is a few sheets of XML and perhaps a logo, far below these. A
// template beyond them (a part declaring four gigabytes, parts that inflate a thousandfold) is refused before
// anything is allocated for its parts, and no part is read past them, whatever its header declares.
inline constexpr std::uint64_t kMaxTemplateBytes = std::uint64_t{64} << 20;           // the file itself
inline constexpr std::uint64_t kMaxTemplateParts = 10000;                             // parts in the package
inline constexpr std::uint64_t kMaxTemplatePartBytes = std::uint64_t{32} << 20;       // one part, expanded
inline constexpr std::uint64_t kMaxTemplateExpandedBytes = std::uint64_t{128} << 20;  // all parts, expanded
// A part larger than kTemplateRatioFreeBytes may expand to at most this many times its stored size; a
// smaller one may be packed tighter (XML of many empty cells is), it cannot grow far.
inline constexpr std::uint64_t kMaxTemplateCompressionRatio = 100;
inline constexpr std::uint64_t kTemplateRatioFreeBytes = std::uint64_t{1} << 20;

struct WorkbookOutcome {
    bool ok = false;
    std::string error;  // what failed, naming the file
};

// Writes workbookPath as a copy of templatePath with the JPEG picturePath embedded on the active sheet.
// The new file is built under a temporary name made afresh beside workbookPath ("<workbookPath>.part") and
// renamed to it only when complete; an existing workbookPath is never replaced (the outcome then reports it).
// A template beyond the bounds above is refused, naming what is too large.
WorkbookOutcome WriteWorkbookWithPicture(const std::string& templatePath, const std::string& picturePath,
                                         const PicturePlacement& placement, const std::string& workbookPath);

// A name for a new workbook in `folder` (the workbook folder) made from the template named templateName
// ("4pics.xlsx"): "<folder>4pics-20240615-103045.xlsx", with "-2", "-3" … before the extension when that
// name is taken.
std::string NewWorkbookPath(const std::string& folder, const std::string& templateName,
                            const storage::CaptureTime& now);

}  // namespace library
