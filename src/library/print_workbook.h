#pragma once

// A workbook made from a spreadsheet template with the print composite on it. An .xlsx is a zip package of
// XML parts: the template's bytes are copied to a new file in the data folder, and in that copy the picture
// is added as an embedded image on the sheet the template opens on, at a given place and size in points.
// The template itself is only read.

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

struct WorkbookOutcome {
    bool ok = false;
    std::string error;  // what failed, naming the file
};

// Writes workbookPath as a copy of templatePath with the JPEG picturePath embedded on the active sheet.
// The new file is built under a temporary name beside workbookPath and renamed to it only when complete; an
// existing workbookPath is never replaced (the outcome then reports it).
WorkbookOutcome WriteWorkbookWithPicture(const std::string& templatePath, const std::string& picturePath,
                                         const PicturePlacement& placement, const std::string& workbookPath);

// A name for a new workbook in the data folder made from the template named templateName ("4pics.xlsx"):
// "<data folder>4pics-20240615-103045.xlsx", with "-2", "-3" … before the extension when that name is taken.
std::string NewWorkbookPath(const std::string& dataFolder, const std::string& templateName,
                            const storage::CaptureTime& now);

}  // namespace library
