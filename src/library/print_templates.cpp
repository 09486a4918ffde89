/*
 * Builds the shipped print templates from fixed XML texts and a few computed cell references.
 * ExtentOf turns a layout's picture size into columns and rows, which Workbook uses for the print
 * area and Sheet for the dimension. WritePrintTemplate then writes the six parts into a temporary
 * package and renames it to its final path. The part names, relationship ids and content types in
 * these texts refer to each other and have to change together.
 */
#include "library/print_templates.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "library/print_workbook.h"
#include "library/workbook_package.h"

namespace library {

namespace {

constexpr double kColumnPoints = 48.0;  // the default column, 8.43 characters of the default font
// Has to agree with defaultRowHeight in Sheet, or the print area would no longer match the rows
// under the picture.
constexpr double kRowPoints = 15.0;     // the default row

// Letters count from 1 with no zero digit, hence the column - 1 in both places. 26 gives Z; 28
// gives B first, then leaves 1 for A in front, so AB. Zero or less gives an empty name.
std::string ColumnName(int column) {  // 1 = A
    std::string name;
    for (; column > 0; column = (column - 1) / 26) name.insert(name.begin(), char('A' + (column - 1) % 26));
    return name;
}

// The workbook, sheet and styles need their own overrides, since the xml default says only that
// they are XML. No jpeg type is declared here; EnsureContentTypes adds it when a picture goes in.
const char* const kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(</Types>)";

// ActiveSheetPart starts from this relationship and recognises it by the end of its type.
const char* const kRootRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";

// Targets are relative to the xl folder, so worksheets/sheet1.xml means xl/worksheets/sheet1.xml.
// The id rId1 is the one the sheet element in Workbook refers to.
const char* const kWorkbookRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";

// The least a spreadsheet program expects of the styles: one font, fill, border and cell format.
const char* const kStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(</styleSheet>)";

// Stands both in the sheet list and in the print area's reference, where a name with spaces would
// also need quotes.
constexpr const char* kSheetName = "Print";

std::string LastCell(const TemplateExtent& extent) {
    return ColumnName(extent.columns) + std::to_string(extent.rows);
}

// An extent of 11 columns and 50 rows gives the print area Print!$A$1:$K$50. The localSheetId is
// the sheet's position counted from 0, unlike sheetId, which is 1 here.
std::string Workbook(const TemplateExtent& extent) {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                       R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                       R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                       R"(<bookViews><workbookView activeTab="0"/></bookViews>)"
                       R"(<sheets><sheet name=")") +
           kSheetName + R"(" sheetId="1" r:id="rId1"/></sheets>)" +
           R"(<definedNames><definedName name="_xlnm.Print_Area" localSheetId="0">)" + kSheetName +
           "!$A$1:$" + ColumnName(extent.columns) + "$" + std::to_string(extent.rows) +
           "</definedName></definedNames>" + "</workbook>";
}

// The children stand in the order the worksheet schema fixes. Without fitToPage the fitToWidth and
// fitToHeight settings would have no effect. There is no drawing element, so InsertPicture creates
// one, and it lands at the end because none of the later siblings is present.
std::string Sheet(const TemplateExtent& extent) {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                       R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                       R"(<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>)"
                       R"(<dimension ref="A1:)") +
           LastCell(extent) + R"("/>)" +
           R"(<sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews>)"
           R"(<sheetFormatPr defaultRowHeight="15"/>)"
           R"(<sheetData/>)"
           R"(<printOptions horizontalCentered="1"/>)"
           R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
           R"(<pageSetup paperSize="9" orientation="portrait" fitToWidth="1" fitToHeight="1"/>)"
           R"(</worksheet>)";
}

}  // namespace

// Rounds up so that a partly covered column or row counts in full: a picture 480 points wide ends
// at 490, which is 10.2 columns and gives 11, while one 740 high ends at 750, exactly 50 rows. The
// offsets repeat those of PrintStills.
TemplateExtent ExtentOf(PrintLayout layout) {
    const PrintLayoutFiles& files = FilesOf(layout);
    const PicturePlacement place{10.0, 10.0, files.widthPoints, files.heightPoints};
    return {static_cast<int>(std::ceil((place.leftPoints + place.widthPoints) / kColumnPoints)),
            static_cast<int>(std::ceil((place.topPoints + place.heightPoints) / kRowPoints))};
}

std::string WritePrintTemplate(PrintLayout layout, const std::string& path) {
    const TemplateExtent extent = ExtentOf(layout);
    const std::string temporary = path + ".part";
    std::error_code ec;
    std::filesystem::remove(temporary, ec);  // left by a build that was stopped
    try {
        // Declared inside the try, so the package object is gone before the handler removes its
        // file.
        WorkbookPackage pkg(temporary, WorkbookPackage::Open::kNew);
        pkg.Write("[Content_Types].xml", kContentTypes);
        pkg.Write("_rels/.rels", kRootRels);
        pkg.Write("xl/workbook.xml", Workbook(extent));
        pkg.Write("xl/_rels/workbook.xml.rels", kWorkbookRels);
        pkg.Write("xl/worksheets/sheet1.xml", Sheet(extent));
        pkg.Write("xl/styles.xml", kStyles);
        pkg.Close();
    } catch (const WorkbookFailure& failure) {
        std::filesystem::remove(temporary, ec);
        return failure.text;
    }
    // The file takes its final name only after Close, so a half-written package never stands at
    // path.
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return "cannot write " + path + ": " + ec.message();
    }
    return {};
}

}  // namespace library
