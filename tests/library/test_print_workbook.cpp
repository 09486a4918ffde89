// The workbook made from a spreadsheet template: the composite is embedded on the active sheet at the given
// place and size, the sheet references its drawing, the template is left as it was; read back with Python's
// own zip and XML readers. And the print command's choice between template, document and message.
#include "library/print_workbook.h"

#include <unistd.h>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zip.h>
#include <opencv2/imgcodecs.hpp>

#include "library/print_command.h"
#include "library/zip_support.h"
#include "storage/temp_folder.h"

using library::PicturePlacement;
using library::WriteWorkbookWithPicture;

namespace {

// The plain template's list of part types. It names no image or drawing type, so whatever the
// embedded picture needs here has to be added by the code under test.
const std::string kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(</Types>)";
const std::string kRootRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";
// activeTab counts from zero: 0 selects the first sheet, which rId1 leads to sheet1.xml, and 1
// selects the second, which rId2 leads to sheet2.xml. The picture is expected on the selected
// sheet, not simply on the first.
std::string Workbook(int activeTab) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
           R"(<bookViews><workbookView activeTab=")" +
           std::to_string(activeTab) +
           R"("/></bookViews><sheets><sheet name="表紙" sheetId="1" r:id="rId1"/><sheet name="印刷" sheetId="2" r:id="rId2"/></sheets></workbook>)";
}
// The two targets are written in the two forms a package allows. "worksheets/sheet1.xml" is
// relative to the folder of the workbook part, xl/, while "/xl/worksheets/sheet2.xml" starts at
// the package root. Finding the second sheet therefore needs the absolute form to be understood.
const std::string kWorkbookRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/>)"
    R"(</Relationships>)";
// The sheet keeps a blank inline string and ends with an element that must stay after <drawing>.
const std::string kSheet =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t xml:space="preserve"> </t></is></c></row></sheetData>)"
    R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/><extLst/></worksheet>)";

using zip_support::AllDeclared;
using zip_support::Parts;
using zip_support::PatchDeclaredSizes;
using zip_support::WriteZip;

// Builds the smallest package the tests use, six parts keyed by their names in the zip. It is
// returned by value, so a test can add or replace parts without touching another test's template.
// Both sheets have the same content, and only the active tab tells them apart.
Parts Template(int activeTab) {
    return {{"[Content_Types].xml", kContentTypes},   {"_rels/.rels", kRootRels},
            {"xl/workbook.xml", Workbook(activeTab)}, {"xl/_rels/workbook.xml.rels", kWorkbookRels},
            {"xl/worksheets/sheet1.xml", kSheet},     {"xl/worksheets/sheet2.xml", kSheet}};
}

// A template whose active sheet already shows a logo picture.
Parts TemplateWithLogo() {
    Parts p = Template(0);
    // This sheet binds the relationships namespace to the prefix rel instead of the usual r, and
    // it already has a drawing element. The writer has to recognise the reference by its namespace
    // and extend that drawing, since a worksheet may hold only one.
    p["xl/worksheets/sheet1.xml"] =
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<sheetData/><drawing rel:id="rId7"/></worksheet>)";
    // The sheet's drawing is reached through rId7, so the identifier must be looked up here and
    // cannot be assumed to be rId1.
    p["xl/worksheets/_rels/sheet1.xml.rels"] =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing" Target="../drawings/drawing1.xml"/>)"
        R"(</Relationships>)";
    // The drawing uses a default namespace and the prefixes d and q, again to rule out matching by
    // customary prefixes. The logo's anchor is 12700 by 12700 EMU, one point square at the origin,
    // which the read-back later reports as "picture 0 0 12700 12700".
    p["xl/drawings/drawing1.xml"] =
        R"(<wsDr xmlns="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:d="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:q="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<absoluteAnchor><pos x="0" y="0"/><ext cx="12700" cy="12700"/><pic><nvPicPr><cNvPr id="4" name="logo"/><cNvPicPr/></nvPicPr>)"
        R"(<blipFill><d:blip q:embed="rId1"/></blipFill><spPr/></pic><clientData/></absoluteAnchor></wsDr>)";
    // rId1 and image1.jpeg are both taken here, so the new picture needs another relationship
    // identifier and another file name. The test expects image2.jpeg.
    p["xl/drawings/_rels/drawing1.xml.rels"] =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="../media/image1.jpeg"/>)"
        R"(</Relationships>)";
    p["xl/media/image1.jpeg"] = "logo bytes";
    // The extension is declared as JPEG while the media part ends in .jpeg. Extensions in a
    // package are compared without regard to case, so this entry already covers the logo and a new
    // .jpeg part.
    p["[Content_Types].xml"] =
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="JPEG" ContentType="image/jpeg"/>)"
        R"(<Override PartName="/xl/drawings/drawing1.xml" ContentType="application/vnd.openxmlformats-officedocument.drawing+xml"/>)"
        R"(</Types>)";
    return p;
}

// Hands the workbook and the picture to a Python script and returns what it prints, one string per
// line. Error output is merged in, so a Python traceback becomes part of the lines and makes a
// comparison fail with its text visible. If the pipe cannot be opened the list is empty.
std::vector<std::string> ReadBack(const std::string& workbook, const std::string& picture) {
    const std::string command =
        std::string("python3 '") + VISTREL_READ_WORKBOOK + "' '" + workbook + "' '" + picture + "' 2>&1";
    std::vector<std::string> lines;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return lines;
    char buffer[512];
    std::string line;
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        line += buffer;
        // fgets may deliver a long line in several pieces, so a line is stored only once its
        // newline has arrived. Text after the last newline is not returned, which means the script
        // has to end its last line with one.
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            lines.push_back(line);
            line.clear();
        }
    }
    ::pclose(pipe);
    return lines;
}

// Writes a picture 129 wide and 97 high, since cv::Mat takes rows first, and returns its path. The
// folder must end in a slash. Times 2.5 this is exactly the 322.5 x 242.5 placement, but it does
// not have the proportions of 236 x 358, so that placement shows the size comes from the caller
// and not from the pixels.
std::string Composite(const std::string& folder) {
    const std::string path = folder + "4pics.jpg";
    cv::imwrite(path, cv::Mat(97, 129, CV_8UC3, cv::Scalar(10, 120, 240)));
    return path;
}

}  // namespace

// A point is 12700 EMU, because an inch has 914400 EMU and 72 points. Half points still give whole
// numbers: 322.5 x 12700 = 4095750. The values are the places and sizes used by the layouts in the
// tests below.
TEST(PrintWorkbook, PointsBecomeEmus) {
    EXPECT_EQ(library::PointsToEmu(10), 127000);
    EXPECT_EQ(library::PointsToEmu(236), 2997200);
    EXPECT_EQ(library::PointsToEmu(358), 4546600);
    EXPECT_EQ(library::PointsToEmu(322.5), 4095750);
    EXPECT_EQ(library::PointsToEmu(242.5), 3079750);
}

TEST(PrintWorkbook, ThePictureIsEmbeddedOnTheActiveSheetAtItsPlaceAndSize) {
    // Each row pairs a template with a placement in points, given as left, top, width and height,
    // and the lines ReadBack must return. {10, 10, 236, 358} becomes "127000 127000 2997200
    // 4546600" in EMU. The last word of a picture line sets the embedded composite, "same", apart
    // from the logo, "other".
    struct Row {
        const char* name;
        Parts parts;
        PicturePlacement place;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"left two on the first sheet",
         Template(0),
         {10, 10, 236, 358},
         {"sheet xl/worksheets/sheet1.xml", "drawing-ref ok",
          "picture 127000 127000 2997200 4546600 xl/media/image1.jpeg same", "content-types ok"}},
        {"four on the second sheet, the active one, named by an absolute target",
         Template(1),
         {10, 10, 322.5, 242.5},
         {"sheet xl/worksheets/sheet2.xml", "drawing-ref ok",
          "picture 127000 127000 4095750 3079750 xl/media/image1.jpeg same", "content-types ok"}},
        {"a sheet with a logo keeps it and gets the picture beside it",
         TemplateWithLogo(),
         {10, 10, 322.5, 242.5},
         {"sheet xl/worksheets/sheet1.xml", "drawing-ref ok",
          "picture 0 0 12700 12700 xl/media/image1.jpeg other",
          "picture 127000 127000 4095750 3079750 xl/media/image2.jpeg same", "content-types ok"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder data;
        const std::string templatePath = data.path() + "4pics.xlsx";
        ASSERT_TRUE(WriteZip(templatePath, row.parts));
        // The template's bytes are taken before the call and compared afterwards, so even a
        // rewrite with equal content but different packing would be noticed.
        const std::string before = ReadFileBytes(templatePath);
        const std::string picture = Composite(data.path());
        const std::string out = data.path() + "4pics-20240615-103045.xlsx";
        const auto made = WriteWorkbookWithPicture(templatePath, picture, row.place, out);
        ASSERT_TRUE(made.ok) << made.error;
        EXPECT_EQ(ReadBack(out, picture), row.expected);
        EXPECT_EQ(ReadFileBytes(templatePath), before);
        // The workbook is built under a partial name ending in .part. After a success nothing may
        // remain there.
        EXPECT_FALSE(std::filesystem::exists(out + ".part"));
    }
}

TEST(PrintWorkbook, TheSheetsOtherContentSurvives) {
    TempFolder data;
    const std::string templatePath = data.path() + "2pics.xlsx";
    ASSERT_TRUE(WriteZip(templatePath, Template(0)));
    const std::string out = data.path() + "2pics-1.xlsx";
    ASSERT_TRUE(WriteWorkbookWithPicture(templatePath, Composite(data.path()), {10, 10, 236, 358}, out).ok);
    // The sheet is read as raw text through unzip, because the checks concern white space and the
    // order of elements, which a parsed view could hide.
    FILE* pipe = ::popen(("unzip -p '" + out + "' xl/worksheets/sheet1.xml").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string sheet;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) sheet += buffer;
    ::pclose(pipe);
    // The cell holds a single blank. An XML reader that drops text made only of white space would
    // lose it when the sheet is written back.
    EXPECT_NE(sheet.find(R"(<t xml:space="preserve"> </t>)"), std::string::npos) << sheet;
    // The new drawing element must stand directly before extLst, since the worksheet schema fixes
    // the order of child elements. It declares the prefix r itself because the root of kSheet does
    // not.
    EXPECT_NE(
        sheet.find(
            R"(<drawing xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:id="rId1"/><extLst/>)"),
        std::string::npos)
        << sheet;
}

TEST(PrintWorkbook, FailuresAreToldAndLeaveNothingBehind) {
    // templateBytes doubles as a marker: "zip" stands for a real template built by WriteZip, while
    // other text is written to the file as it is. The remaining two flags remove the composite or
    // occupy the output name, so each row has one cause of failure.
    struct Row {
        const char* name;
        std::string templateBytes;  // empty: no template file
        bool pictureThere;
        bool outputTaken;
    };
    const Row rows[] = {
        {"no template", "", true, false},
        {"a template that is not a package", "PK? no", true, false},
        {"no composite", "zip", false, false},
        {"the workbook name is taken", "zip", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder data;
        const std::string templatePath = data.path() + "4pics.xlsx";
        if (row.templateBytes == "zip") {
            ASSERT_TRUE(WriteZip(templatePath, Template(0)));
        } else if (!row.templateBytes.empty()) {
            WriteFileBytes(templatePath, row.templateBytes);
        }
        // Without a composite the call still gets the path where it would be, so the failure comes
        // from the missing file.
        const std::string picture = row.pictureThere ? Composite(data.path()) : data.path() + "4pics.jpg";
        const std::string out = data.path() + "4pics-x.xlsx";
        if (row.outputTaken) WriteFileBytes(out, "the user's own workbook");
        const auto made = WriteWorkbookWithPicture(templatePath, picture, {10, 10, 322.5, 242.5}, out);
        EXPECT_FALSE(made.ok);
        EXPECT_FALSE(made.error.empty());
        EXPECT_FALSE(std::filesystem::exists(out + ".part"));
        // A failure may leave no output, but a file that already had the name must keep its bytes.
        // The cleanup after a failure therefore must not delete a workbook it did not create.
        if (row.outputTaken) {
            EXPECT_EQ(ReadFileBytes(out), "the user's own workbook");
        } else {
            EXPECT_FALSE(std::filesystem::exists(out));
        }
    }
}

// A template may be hostile or broken: parts that declare gigabytes, a part that inflates a thousandfold, a
// part larger than it says. The print is refused with the reason before anything that size is allocated, and
// nothing is left behind.
TEST(PrintWorkbook, TemplatesBeyondTheBoundsAreRefused) {
    // make builds the template at the given path and returns whether that worked, so a broken
    // set-up stops at the ASSERT below and is not mistaken for a refusal. reason pins down which
    // limit refused the template, as a refusal on other grounds would otherwise pass.
    struct Row {
        const char* name;
        std::function<bool(const std::string& path)> make;
        std::string reason;  // a piece of the outcome's text
    };
    // 4 MiB of zeros, well under the 32 MiB limit for one part, yet deflate shrinks them about a
    // thousandfold. Only the limit on expansion can refuse them. The rows' lambdas hold a
    // reference to this string, so it must outlive them.
    const std::string zeros(4u << 20, '\0');
    const Row rows[] = {
        {"every part declares 0xFFFFFFF0 bytes",
         [](const std::string& path) {
             // The contents stay small and only the sizes in the zip's records are raised.
             // 0xFFFFFFF0 is the 4294967280 in the expected text, against a limit of 32 MiB,
             // 33554432.
             return WriteZip(path, Template(0)) &&
                    PatchDeclaredSizes(path, AllDeclared(Template(0), 0xFFFFFFF0u));
         },
         "expands to 4294967280 bytes, more than the 33554432 a template part may hold"},
        {"a part inflates a thousandfold",
         [&zeros](const std::string& path) {
             Parts p = Template(0);
             p["xl/media/filler.bin"] = zeros;
             return WriteZip(path, p);
         },
         "part xl/media/filler.bin expands from"},
        {"the sheet inflates to far more than it declares",
         [&zeros](const std::string& path) {
             // The sheet really holds kSheet and 4 MiB of zeros but declares only the length of
             // kSheet. The declared size passes the size limits, so the refusal has to take into
             // account more than what the part says about itself.
             Parts p = Template(0);
             p["xl/worksheets/sheet1.xml"] = kSheet + zeros;
             return WriteZip(path, p) &&
                    PatchDeclaredSizes(
                        path, {{"xl/worksheets/sheet1.xml", static_cast<std::uint32_t>(kSheet.size())}});
         },
         "part xl/worksheets/sheet1.xml expands from"},
        {"the parts together declare more than a template may hold",
         [](const std::string& path) {
             // Five parts declare 30 MiB each. One alone stays under the 32 MiB limit for a part,
             // and four make 120 MiB, still under the 128 MiB limit for the whole. The fifth
             // brings the sum to 150 MiB, so only the limit on the total applies.
             Parts p = Template(0);
             std::set<std::string> stored;
             std::map<std::string, std::uint32_t> declared;
             for (int i = 0; i < 5; ++i) {
                 const std::string name = "xl/media/logo" + std::to_string(i) + ".bin";
                 std::string noise(400000, '\0');
                 // Each part really holds 400000 varied bytes and is stored unpacked. Declaring 30
                 // MiB is then about 79 times its packed size, far from the thousandfold of the
                 // rows above, and the refusal names the total instead of the expansion.
                 for (std::size_t k = 0; k < noise.size(); ++k)
                     noise[k] = static_cast<char>((k * 2654435761u + static_cast<unsigned>(i)) >> 13);
                 p[name] = noise;
                 stored.insert(name);
                 declared[name] = 30u << 20;
             }
             return WriteZip(path, p, stored) && PatchDeclaredSizes(path, declared);
         },
         "in all, more than the 134217728 a template may hold"},
        {"more parts than a template may hold",
         [](const std::string& path) {
             Parts p = Template(0);
             // The template has six parts of its own, so these 10000 empty ones make 10006, just
             // over the limit of 10000. Being empty, they leave the size limits untouched.
             for (int i = 0; i < 10000; ++i) p["xl/empty/" + std::to_string(i)] = "";
             return WriteZip(path, p);
         },
         "parts, more than the 10000 a template may hold"},
        {"a template file larger than a template may be",
         [](const std::string& path) {
             if (!WriteZip(path, Template(0))) return false;
             std::error_code ec;
             // One byte over 64 MiB, 67108865 against the limit of 67108864. The reason expected
             // is the file's size, so that must be checked before the padded file is judged as a
             // zip.
             std::filesystem::resize_file(path, (64u << 20) + 1, ec);  // sparse: no disk taken
             return !ec;
         },
         "more than the 67108864 a template may be"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder data;
        const std::string templatePath = data.path() + "4pics.xlsx";
        ASSERT_TRUE(row.make(templatePath));
        const std::string out = data.path() + "4pics-x.xlsx";
        const auto made =
            WriteWorkbookWithPicture(templatePath, Composite(data.path()), {10, 10, 322.5, 242.5}, out);
        EXPECT_FALSE(made.ok);
        EXPECT_NE(made.error.find(row.reason), std::string::npos) << made.error;
        // The message must also name the template, so the user knows which file to replace.
        EXPECT_NE(made.error.find(templatePath), std::string::npos) << made.error;
        EXPECT_FALSE(std::filesystem::exists(out + ".part"));
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// Within the bounds a template may pack its parts as tightly as it likes while they stay small, and a
// part may be as large as the bounds allow: such templates print.
TEST(PrintWorkbook, TemplatesWithinTheBoundsPrint) {
    TempFolder data;
    const std::string templatePath = data.path() + "4pics.xlsx";
    Parts p = Template(0);
    // 1048575 zeros, one byte short of 1 MiB. They pack about as tightly as the refused 4 MiB
    // filler, so this part passes only because the limit on expansion spares small parts.
    p["xl/media/blank.bin"] = std::string((1u << 20) - 1, '\0');  // small enough to pack any way it likes
    // 8 MiB lies under the 32 MiB limit, and since the part is stored unpacked it does not expand
    // at all.
    p["xl/media/logo.bin"] = std::string(8u << 20, 'x');          // large, stored as it is
    ASSERT_TRUE(WriteZip(templatePath, p, {"xl/media/logo.bin"}));
    const std::string picture = Composite(data.path());
    const std::string out = data.path() + "4pics-y.xlsx";
    const auto made = WriteWorkbookWithPicture(templatePath, picture, {10, 10, 322.5, 242.5}, out);
    ASSERT_TRUE(made.ok) << made.error;
    // Index 2 is the picture line, after the sheet and drawing-ref lines. The two extra media
    // parts do not occupy the name image1.jpeg, so the composite still gets it.
    EXPECT_EQ(ReadBack(out, picture).at(2),
              "picture 127000 127000 4095750 3079750 xl/media/image1.jpeg same");
}

// A link planted at the workbook's partial name is removed, never written through.
TEST(PrintWorkbook, ALinkAtThePartialNameIsNotFollowed) {
    // Both kinds of link matter. Writing through a link to an existing file would overwrite that
    // file, and writing through a dangling one would create a file at its target.
    for (bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "a link to a name outside" : "a link to a file outside");
        TempFolder data;
        TempFolder outside;
        const std::string victim = outside.path() + "victim.txt";
        if (!dangling) WriteFileBytes(victim, "another program's file");
        const std::string templatePath = data.path() + "4pics.xlsx";
        ASSERT_TRUE(WriteZip(templatePath, Template(0)));
        const std::string out = data.path() + "4pics-z.xlsx";
        ASSERT_EQ(::symlink(victim.c_str(), (out + ".part").c_str()), 0);
        const std::string picture = Composite(data.path());
        const auto made = WriteWorkbookWithPicture(templatePath, picture, {10, 10, 322.5, 242.5}, out);
        ASSERT_TRUE(made.ok) << made.error;
        if (dangling) {
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(victim)));
        } else {
            EXPECT_EQ(ReadFileBytes(victim), "another program's file");
        }
        // symlink_status looks at the name itself and does not follow a link. If the planted link
        // had merely been renamed into place, the output would be a link here and the check would
        // fail.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(out)));
        // A plain exists would follow a dangling link and report false even with the link still
        // there, so the link's own status is tested.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(out + ".part")));
        EXPECT_EQ(ReadBack(out, picture).at(2),
                  "picture 127000 127000 4095750 3079750 xl/media/image1.jpeg same");
    }
}

TEST(PrintWorkbook, NewWorkbookNamesNeverRepeat) {
    TempFolder data;
    const storage::CaptureTime t{2024, 6, 15, 10, 30, 45};
    // The name is the template's name without its extension, then the date and the time:
    // 2024-06-15 10:30:45 gives "-20240615-103045".
    const std::string first = library::NewWorkbookPath(data.path(), "2pics_upper.xlsx", t);
    EXPECT_EQ(first, data.path() + "2pics_upper-20240615-103045.xlsx");
    // Creating the file takes the name. A second print within the same second must then get the
    // suffix "-2" instead of the existing workbook's path.
    WriteFileBytes(first, "x");
    EXPECT_EQ(library::NewWorkbookPath(data.path(), "2pics_upper.xlsx", t),
              data.path() + "2pics_upper-20240615-103045-2.xlsx");
}

namespace {

// Stands in for the desktop: it notes which files would be opened and which messages shown, and
// opens decides whether opening succeeds. The callbacks keep a pointer to the recorder, so it must
// stay in place and outlive the services it hands out.
struct Recorder {
    std::vector<std::string> opened;
    std::vector<std::string> messages;
    bool opens = true;
    library::PrintServices Services() {
        library::PrintServices services;
        // The path is noted before the outcome is known, so an attempt that fails is recorded too.
        // opens is read at the time of the call, so a test may also set it after Services().
        services.open = [this](const std::string& p) {
            opened.push_back(p);
            return opens;
        };
        services.message = [this](const std::string& t) { messages.push_back(t); };
        return services;
    }
};

}  // namespace

TEST(PrintCommand, TemplateDocumentOrMessage) {
    using library::PrintLayout;
    using library::PrintResult;
    // Covers the choice made from the data folder alone, since Services() sets neither installed
    // templates nor a direct print. The first row has both a template and a document to show that
    // the template wins.
    struct Row {
        const char* name;
        PrintLayout layout;
        std::vector<std::string> files;  // in the data folder; "*.xlsx" are made real templates
        bool opens;
        PrintResult result;
        std::string opened;   // the file handed to the desktop ("new" for the new workbook)
        std::string message;  // "" none
    };
    const Row rows[] = {
        {"a template gives a new workbook",
         PrintLayout::kAllFour,
         {"4pics.xlsx", "4pics.docm"},
         true,
         PrintResult::kWorkbookOpened,
         "new",
         ""},
        {"the upper two share the left two's document",
         PrintLayout::kUpperTwo,
         {"2pics.docm"},
         true,
         PrintResult::kDocumentOpened,
         "2pics.docm",
         ""},
        {"the left two open their document",
         PrintLayout::kLeftTwo,
         {"2pics.docm"},
         true,
         PrintResult::kDocumentOpened,
         "2pics.docm",
         ""},
        {"four pictures do not take the two-picture document",
         PrintLayout::kAllFour,
         {"2pics.docm"},
         true,
         PrintResult::kNoDocuments,
         "",
         "no documents!( excel, word)"},
        {"no program for the document",
         PrintLayout::kLeftTwo,
         {"2pics.docm"},
         false,
         PrintResult::kFailed,
         "2pics.docm",
         "このファイルを開くプログラムがありません:\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder data;
        TempFolder save;
        std::filesystem::create_directories(save.path() + "2024");
        const std::array<std::string, 5> list = {"2024/0000123420240615103045.jpg",
                                                 "2024/0000123420240615103046.jpg",
                                                 "2024/0000123420240615103047.jpg", "", ""};
        // Three stills in different greys, 0, 40 and 80. The last two places of the list stay
        // unfilled, so composing must cope with a missing picture.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(
                cv::imwrite(save.path() + list[i], cv::Mat(48, 64, CV_8UC3, cv::Scalar::all(i * 40))));
        for (const std::string& f : row.files) {
            if (f.find(".xlsx") != std::string::npos) {
                ASSERT_TRUE(WriteZip(data.path() + f, Template(0)));
            } else {
                WriteFileBytes(data.path() + f, "document");
            }
        }
        Recorder rec;
        rec.opens = row.opens;
        // The capture time is passed in, not taken from the clock, which is why the workbook's
        // name can be checked exactly below.
        const auto result = library::PrintStills(row.layout, data.path(), save.path(), list,
                                                 {2024, 6, 15, 10, 30, 45}, rec.Services());
        EXPECT_EQ(result, row.result);
        // The composite is written whatever happens next.
        EXPECT_TRUE(std::filesystem::exists(data.path() + library::FilesOf(row.layout).composite));
        if (row.opened.empty()) {
            EXPECT_TRUE(rec.opened.empty());
        } else if (row.opened == "new") {
            ASSERT_EQ(rec.opened.size(), 1u);
            EXPECT_EQ(rec.opened[0], data.path() + "workbooks/4pics-20240615-103045.xlsx");
            const auto lines = ReadBack(rec.opened[0], data.path() + "4pics.jpg");
            EXPECT_EQ(lines.at(2), "picture 127000 127000 4095750 3079750 xl/media/image1.jpeg same");
        } else {
            // This also holds for the row where no program opens the document: the attempt is
            // recorded although the command ends as failed.
            EXPECT_EQ(rec.opened, std::vector<std::string>{data.path() + row.opened});
        }
        if (row.message.empty()) {
            EXPECT_TRUE(rec.messages.empty());
        } else {
            ASSERT_EQ(rec.messages.size(), 1u);
            // Only the beginning is compared, because the message for a document no program opens
            // may go on after its line break.
            EXPECT_EQ(rec.messages[0].substr(0, row.message.size()), row.message);
        }
    }
}

TEST(PrintCommand, NoUpperLeftStillEndsTheCommandWithAMessage) {
    TempFolder data;
    TempFolder save;
    WriteFileBytes(data.path() + "4pics.docm", "document");
    Recorder rec;
    // The first entry is the upper left still. The document exists in the data folder, yet nothing
    // may be opened: without that still the command ends before it gets to the choice of a
    // document.
    const std::array<std::string, 5> list = {"", "2024/0000123420240615103046.jpg", "", "", ""};
    EXPECT_EQ(library::PrintStills(library::PrintLayout::kAllFour, data.path(), save.path(), list,
                                   {2024, 6, 15, 10, 30, 45}, rec.Services()),
              library::PrintResult::kFailed);
    EXPECT_TRUE(rec.opened.empty());
    EXPECT_EQ(rec.messages.size(), 1u);
}

// A hostile template ends the print with one message, "印刷できません: " and the reason; the program goes on.
TEST(PrintCommand, ATemplateBeyondItsBoundsEndsThePrintWithAMessage) {
    TempFolder data;
    TempFolder save;
    const std::array<std::string, 5> list = {"2024/0000123420240615103045.jpg", "", "", "", ""};
    std::filesystem::create_directories(save.path() + "2024");
    ASSERT_TRUE(cv::imwrite(save.path() + list[0], cv::Mat(48, 64, CV_8UC3, cv::Scalar::all(90))));
    const std::string templatePath = data.path() + "4pics.xlsx";
    ASSERT_TRUE(WriteZip(templatePath, Template(0)));
    ASSERT_TRUE(PatchDeclaredSizes(templatePath, AllDeclared(Template(0), 0xFFFFFFF0u)));
    Recorder rec;
    EXPECT_EQ(library::PrintStills(library::PrintLayout::kAllFour, data.path(), save.path(), list,
                                   {2024, 6, 15, 10, 30, 45}, rec.Services()),
              library::PrintResult::kFailed);
    EXPECT_TRUE(rec.opened.empty());
    ASSERT_EQ(rec.messages.size(), 1u);
    const std::string prefix = "印刷できません: ";
    EXPECT_EQ(rec.messages[0].substr(0, prefix.size()), prefix) << rec.messages[0];
    // The reason from the workbook writer must reach the user unchanged, so the declared size
    // 4294967280 appears in the message.
    EXPECT_NE(rec.messages[0].find("4294967280 bytes"), std::string::npos) << rec.messages[0];
    // The workbooks folder must exist at this point, as is_empty throws for a missing one. It is
    // made before the template is refused, and neither a workbook nor a partial file may be left
    // in it.
    EXPECT_TRUE(std::filesystem::is_empty(data.path() + "workbooks"));
}

namespace {

// Like ReadBack, but it gathers the whole output first and splits it afterwards. Errors from
// Python arrive among the lines and make the comparison fail with their text.
std::vector<std::string> ReadTemplate(const std::string& path) {
    const std::string command = std::string("python3 '") + VISTREL_READ_TEMPLATE + "' '" + path + "' 2>&1";
    std::vector<std::string> lines;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return lines;
    char buffer[512];
    std::string text;
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    ::pclose(pipe);
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        // Without a further newline, end is npos and substr takes the rest, so an unfinished last
        // line is kept. A final newline does not produce an extra empty line, as start then equals
        // the size and the loop ends.
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// The stills of panes 10..12 in a fresh save folder.
std::array<std::string, 5> ThreeStills(const std::string& saveFolder) {
    std::filesystem::create_directories(saveFolder + "2024");
    const std::array<std::string, 5> list = {"2024/0000123420240615103045.jpg",
                                             "2024/0000123420240615103046.jpg",
                                             "2024/0000123420240615103047.jpg", "", ""};
    for (int i = 0; i < 3; ++i)
        cv::imwrite(saveFolder + list[i], cv::Mat(48, 64, CV_8UC3, cv::Scalar::all(i * 40)));
    return list;
}

}  // namespace

// The templates the build makes for the package: one sheet, A4 portrait fitted to one page, the print area
// the columns and rows under the layout's picture (10 points in, FilesOf's size; default columns are 48
// points wide, rows 15 high), no cells.
TEST(ShippedTemplates, EachLayoutHasItsPage) {
    struct Row {
        library::PrintLayout layout;
        const char* printArea;
    };
    // The picture's far edge is divided by the cell size and rounded up. 332.5 / 48 = 6.9 gives 7
    // columns, up to G, and 252.5 / 15 = 16.8 gives 17 rows. For the left two, 246 / 48 = 5.1
    // gives column F and 368 / 15 = 24.5 gives row 25.
    const Row rows[] = {{library::PrintLayout::kAllFour, "Print!$A$1:$G$17"},  // 332.5 x 252.5 points
                        {library::PrintLayout::kLeftTwo, "Print!$A$1:$F$25"},  // 246 x 368 points
                        {library::PrintLayout::kUpperTwo, "Print!$A$1:$G$17"}};
    for (const Row& row : rows) {
        const std::string path =
            std::string(VISTREL_SHIPPED_TEMPLATES) + library::FilesOf(row.layout).workbook;
        SCOPED_TRACE(path);
        const std::vector<std::string> expected = {
            "sheets Print", std::string("print-area ") + row.printArea, "styles ok",
            "page paper=9 orientation=portrait fit=1x1 fit-to-page=1", "cells 0"};
        EXPECT_EQ(ReadTemplate(path), expected);
    }
}

// Where a print's workbook comes from: the clinic's own template in the data folder, else its own document,
// else the template installed with the program; with none of them, the message.
TEST(ShippedTemplates, TheInstalledTemplateStandsInForTheDataFolders) {
    using library::PrintLayout;
    using library::PrintResult;
    // The sheet that received the picture tells which template was used. The data folder's own
    // template has its second sheet active, so it leads to sheet2.xml, while the installed one
    // leads to sheet1.xml.
    struct Row {
        const char* name;
        PrintLayout layout;
        const char* ownFile;  // in the data folder: "" none, "*.xlsx" a template whose second sheet is active
        bool installed;       // the installed templates are there
        PrintResult result;
        std::string sheet;   // the sheet the picture went on ("" no workbook)
        std::string opened;  // the file the desktop was given: "new" for the new workbook
    };
    const Row rows[] = {
        {"a fresh data folder prints on the installed template", PrintLayout::kAllFour, "", true,
         PrintResult::kWorkbookOpened, "sheet xl/worksheets/sheet1.xml", "new"},
        {"the left two from the installed template", PrintLayout::kLeftTwo, "", true,
         PrintResult::kWorkbookOpened, "sheet xl/worksheets/sheet1.xml", "new"},
        {"the clinic's own template wins", PrintLayout::kAllFour, "4pics.xlsx", true,
         PrintResult::kWorkbookOpened, "sheet xl/worksheets/sheet2.xml", "new"},
        {"the clinic's own document wins", PrintLayout::kUpperTwo, "2pics.docm", true,
         PrintResult::kDocumentOpened, "", "2pics.docm"},
        {"nothing installed, nothing of its own", PrintLayout::kAllFour, "", false, PrintResult::kNoDocuments,
         "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder data;
        TempFolder save;
        const auto list = ThreeStills(save.path());
        const std::string own = row.ownFile;
        if (own.find(".xlsx") != std::string::npos) {
            ASSERT_TRUE(WriteZip(data.path() + own, Template(1)));
        } else if (!own.empty()) {
            WriteFileBytes(data.path() + own, "document");
        }
        Recorder rec;
        // The services are a copy, but their callbacks still point to rec, so what they record is
        // found there.
        library::PrintServices services = rec.Services();
        services.installedTemplates = row.installed ? VISTREL_SHIPPED_TEMPLATES : "";
        EXPECT_EQ(library::PrintStills(row.layout, data.path(), save.path(), list, {2024, 6, 15, 10, 30, 45},
                                       services),
                  row.result);
        const library::PrintLayoutFiles& files = library::FilesOf(row.layout);
        if (row.opened == "new") {
            // Cuts the five characters of ".xlsx" off the template's name, so "4pics.xlsx" gives
            // the stem "4pics" on which the new workbook's name is built.
            const std::string stem =
                std::string(files.workbook).substr(0, std::string(files.workbook).size() - 5);
            ASSERT_EQ(rec.opened,
                      std::vector<std::string>{data.path() + "workbooks/" + stem + "-20240615-103045.xlsx"});
            const auto lines = ReadBack(rec.opened[0], data.path() + files.composite);
            // The count is asserted first, because the lines are then read by index. On a mismatch
            // the whole output is printed.
            ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
            EXPECT_EQ(lines[0], row.sheet);
            EXPECT_EQ(lines[1], "drawing-ref ok");
            // The expected size is worked out from FilesOf, so it follows the layout: 322.5 x
            // 242.5 points for four pictures gives 4095750 and 3079750. The left and top stay at
            // 10 points, 127000 EMU.
            EXPECT_EQ(lines[2], "picture 127000 127000 " +
                                    std::to_string(library::PointsToEmu(files.widthPoints)) + " " +
                                    std::to_string(library::PointsToEmu(files.heightPoints)) +
                                    " xl/media/image1.jpeg same");
            EXPECT_EQ(lines[3], "content-types ok");
            EXPECT_TRUE(rec.messages.empty());
        } else if (!row.opened.empty()) {
            EXPECT_EQ(rec.opened, std::vector<std::string>{data.path() + row.opened});
        } else {
            EXPECT_TRUE(rec.opened.empty());
            EXPECT_EQ(rec.messages, std::vector<std::string>{library::kNoDocumentsText});
        }
    }
}

// A workbook no program opens: the composite goes to the direct print, which may print it or be cancelled;
// without a direct print the command ends with the message naming the workbook.
TEST(PrintCommand, AWorkbookNoProgramOpensIsPrintedDirectly) {
    using library::PrintResult;
    struct Row {
        const char* name;
        int directPrint;  // -1 none, 0 cancelled, 1 printed
        PrintResult result;
        bool message;
    };
    const Row rows[] = {{"printed", 1, PrintResult::kPrinted, false},
                        {"cancelled", 0, PrintResult::kNotPrinted, false},
                        {"no direct print", -1, PrintResult::kFailed, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder data;
        TempFolder save;
        const auto list = ThreeStills(save.path());
        Recorder rec;
        rec.opens = false;
        library::PrintServices services = rec.Services();
        services.installedTemplates = VISTREL_SHIPPED_TEMPLATES;
        std::vector<std::pair<std::string, std::string>> printed;
        // For -1 the callback is left unset, which is how the command learns that there is no
        // direct print. The lambda refers to printed and row, both of which live until the end of
        // this pass of the loop.
        if (row.directPrint >= 0)
            services.printPicture = [&](const std::string& picture, const std::string& workbook) {
                printed.emplace_back(picture, workbook);
                return row.directPrint == 1;
            };
        EXPECT_EQ(library::PrintStills(library::PrintLayout::kAllFour, data.path(), save.path(), list,
                                       {2024, 6, 15, 10, 30, 45}, services),
                  row.result);
        const std::string workbook = data.path() + "workbooks/4pics-20240615-103045.xlsx";
        // The desktop is asked first in all three rows. The direct print comes only after it has
        // failed to open the workbook.
        EXPECT_EQ(rec.opened, std::vector<std::string>{workbook});
        if (row.directPrint >= 0) {
            // The direct print is called once and gets the composite to print, along with the
            // workbook's path.
            EXPECT_EQ(
                printed,
                (std::vector<std::pair<std::string, std::string>>{{data.path() + "4pics.jpg", workbook}}));
        }
        // A cancelled print is the user's own choice and brings no message. Only the row without a
        // direct print has to tell the user something.
        EXPECT_EQ(rec.messages.size(), row.message ? 1u : 0u);
    }
}
