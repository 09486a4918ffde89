/*
 * Makes a new workbook by copying a template and adding one JPEG to its active sheet. The package
 * is followed by its relationships: root to workbook, workbook to sheet, sheet to drawing, drawing
 * to image, and missing links from the sheet onward are created. XML parts are parsed, changed and
 * written back whole, with names matched regardless of prefix. Problems inside the package travel
 * as WorkbookFailure up to WriteWorkbookWithPicture, which turns them into an error text and
 * removes the temporary file.
 */
#include "library/print_workbook.h"

#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "library/workbook_package.h"
#include "library/workbook_part_names.h"
#include "storage/file_io.h"
#include "storage/rename_no_replace.h"

namespace library {

namespace {

constexpr const char* kRelationshipsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kPackageRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kDrawingNs = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
constexpr const char* kMainDrawingNs = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* kDrawingRelType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing";
constexpr const char* kImageRelType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
constexpr const char* kDrawingContentType = "application/vnd.openxmlformats-officedocument.drawing+xml";

// Children of a worksheet that come after <drawing> in the schema's fixed order.
constexpr std::string_view kAfterDrawing[] = {"legacyDrawing",   "legacyDrawingHF", "drawingHF",
                                              "picture",         "oleObjects",      "controls",
                                              "webPublishItems", "tableParts",      "extLst"};

// Elements are compared by this part alone because the prefix is the writing program's choice:
// xdr:wsDr and wsDr both give wsDr.
std::string_view LocalName(std::string_view name) {
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string PrefixOf(std::string_view name) {
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon));
}

std::string Qualified(const std::string& prefix, std::string_view local) {
    return prefix.empty() ? std::string(local) : prefix + ":" + std::string(local);
}

// The prefix an element's root declares for a namespace: "" for the default namespace, none when absent.
std::optional<std::string> PrefixFor(pugi::xml_node root, std::string_view uri) {
    // Looks at the root's own declarations only and takes the first that binds the URI, so xmlns:r
    // gives r. Declarations further down are left to the callers.
    for (pugi::xml_attribute a : root.attributes()) {
        const std::string_view name = a.name();
        if (a.value() != uri) continue;
        if (name == "xmlns") return std::string();
        if (name.substr(0, 6) == "xmlns:") return std::string(name.substr(6));
    }
    return std::nullopt;
}

// Gives a null node when nothing matches or the parent is itself null. pugixml lets a null node be
// queried as an empty one, so callers can chain lookups and test once at the end.
pugi::xml_node FirstChildNamed(pugi::xml_node parent, std::string_view local) {
    for (pugi::xml_node c : parent.children())
        if (c.type() == pugi::node_element && LocalName(c.name()) == local) return c;
    return {};
}

void Parse(pugi::xml_document& doc, const std::string& text, const std::string& part) {
    // parse_full keeps comments, processing instructions and the declaration, and parse_ws_pcdata
    // keeps text made of blanks, so that a rewritten part loses none of them. Loops over children
    // therefore meet nodes that are not elements. load_buffer works on its own copy, so the text
    // may be a temporary.
    const pugi::xml_parse_result r = doc.load_buffer(
        text.data(), text.size(), pugi::parse_full | pugi::parse_ws_pcdata, pugi::encoding_auto);
    if (!r) throw WorkbookFailure{"part " + part + " is not well-formed XML (" + r.description() + ")"};
}

std::string Serialise(const pugi::xml_document& doc) {
    struct Writer : pugi::xml_writer {
        std::string out;
        void write(const void* data, std::size_t size) override {
            out.append(static_cast<const char*>(data), size);
        }
    } writer;
    // Raw format adds no indentation, which would become extra text in the part. The
    // no-declaration flag only stops pugixml from adding a default one; a declaration node in the
    // document is still written.
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.out;
}

void AddDeclaration(pugi::xml_document& doc) {
    pugi::xml_node decl = doc.prepend_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
}

// A relationships part, loaded or made empty.
struct Rels {
    pugi::xml_document doc;
    // Where the caller has to write doc after Add; nothing in this struct writes to the package.
    std::string part;

    void Load(WorkbookPackage& pkg, const std::string& relsPart) {
        part = relsPart;
        if (pkg.Has(relsPart)) {
            Parse(doc, pkg.Read(relsPart), relsPart);
        } else {
            // An absent part is normal for a sheet or drawing without relationships, so an empty
            // one is started in memory.
            AddDeclaration(doc);
            doc.append_child("Relationships").append_attribute("xmlns") = kPackageRelsNs;
        }
        if (!Root()) throw WorkbookFailure{"part " + relsPart + " has no relationships"};
    }
    // A root of another name gives a null node, which Load turns into a failure; after a
    // successful Load the other methods can rely on a real root.
    pugi::xml_node Root() const {
        pugi::xml_node root = doc.document_element();
        return LocalName(root.name()) == "Relationships" ? root : pugi::xml_node();
    }
    // An unknown id gives an empty string, which the callers report as a part that is not named.
    std::string TargetOf(const std::string& id) const {
        for (pugi::xml_node r : Root().children())
            if (LocalName(r.name()) == "Relationship" && id == r.attribute("Id").value())
                return r.attribute("Target").value();
        return {};
    }
    std::string Add(const std::string& type, const std::string& target) {
        std::string id;
        // Takes the lowest free number, as ids must be unique within the part: with rId1 and rId3
        // present the new one is rId2.
        for (int n = 1;; ++n) {
            id = "rId" + std::to_string(n);
            bool taken = false;
            for (pugi::xml_node r : Root().children())
                if (id == r.attribute("Id").value()) taken = true;
            if (!taken) break;
        }
        // The new element takes the root's prefix, so that it falls into the same namespace as its
        // siblings.
        pugi::xml_node r = Root().append_child(Qualified(PrefixOf(Root().name()), "Relationship").c_str());
        r.append_attribute("Id") = id.c_str();
        r.append_attribute("Type") = type.c_str();
        r.append_attribute("Target") = target.c_str();
        return id;
    }
};

// The relationship id attribute of an element ("r:id"), with the prefix the document binds.
std::string RelIdOf(pugi::xml_node element, pugi::xml_node root) {
    const std::optional<std::string> prefix = PrefixFor(root, kRelationshipsNs);
    // An empty prefix is of no use here, because a default namespace does not apply to attributes.
    if (prefix && !prefix->empty()) return element.attribute(Qualified(*prefix, "id").c_str()).value();
    for (pugi::xml_attribute a : element.attributes())  // declared on the element itself
        if (LocalName(a.name()) == "id" && std::string_view(a.name()).find(':') != std::string_view::npos)
            return a.value();
    return {};
}

// Follows the package from its root relationships to the workbook, picks the sheet the workbook
// opens on, and resolves that sheet's relationship id to a part name. Any missing link ends in a
// WorkbookFailure.
std::string ActiveSheetPart(WorkbookPackage& pkg) {
    pugi::xml_document rootRels;
    Parse(rootRels, pkg.Read("_rels/.rels"), "_rels/.rels");
    std::string workbookPart;
    for (pugi::xml_node r : rootRels.document_element().children()) {
        const std::string_view type = r.attribute("Type").value();
        // Only the last 15 characters, the length of /officeDocument, are compared, so the start
        // of the URI may differ. The size test keeps the subtraction from wrapping on a shorter
        // type.
        if (type.size() >= 15 && type.substr(type.size() - 15) == "/officeDocument") {
            workbookPart = ResolveTarget("", r.attribute("Target").value());
            break;
        }
    }
    if (workbookPart.empty()) throw WorkbookFailure{"the package names no workbook"};

    pugi::xml_document workbook;
    Parse(workbook, pkg.Read(workbookPart), workbookPart);
    const pugi::xml_node root = workbook.document_element();
    // Stays 0, the first sheet, when the workbook has no view or the view names no tab.
    int active = 0;
    if (pugi::xml_node views = FirstChildNamed(root, "bookViews"))
        if (pugi::xml_node view = FirstChildNamed(views, "workbookView"))
            active = view.attribute("activeTab").as_int(0);
    pugi::xml_node sheet;
    int index = 0;
    for (pugi::xml_node s : FirstChildNamed(root, "sheets").children()) {
        // activeTab is a position among the sheet elements, counted from 0, so blank text between
        // them must not advance the index: with activeTab 1 the second sheet is taken.
        if (s.type() != pugi::node_element || LocalName(s.name()) != "sheet") continue;
        if (index++ == active) {
            sheet = s;
            break;
        }
    }
    if (!sheet) throw WorkbookFailure{"the workbook has no active sheet"};
    Rels rels;
    rels.Load(pkg, RelsPathOf(workbookPart));
    const std::string target = rels.TargetOf(RelIdOf(sheet, root));
    if (target.empty()) throw WorkbookFailure{"the active sheet's part is not named"};
    // Targets are relative to the part that owns the relationships, here the workbook and not the
    // package root.
    return ResolveTarget(workbookPart, target);
}

// One more than the highest id in use, without filling gaps: ids 2 and 7 give 8, and an empty
// drawing gives 1.
int NextShapeId(pugi::xml_node root) {
    // Walk every element: shape ids are unique within one drawing.
    struct Walker : pugi::xml_tree_walker {
        int highest = 0;
        bool for_each(pugi::xml_node& node) override {
            if (node.type() == pugi::node_element && LocalName(node.name()) == "cNvPr")
                highest = std::max(highest, node.attribute("id").as_int(0));
            return true;
        }
    } walker;
    // Goes down through all levels, so shapes nested in groups are counted too.
    root.traverse(walker);
    return walker.highest + 1;
}

// Adds the picture at a fixed place measured from the sheet's corner, so that column widths and
// row heights do not move it. The image itself is referred to by its id in the drawing's
// relationships, which the caller must have added. Existing anchors stay, and the new one comes
// last.
void AppendPictureAnchor(pugi::xml_node drawingRoot, const std::string& imageRelId,
                         const PicturePlacement& placement) {
    // Determined before the new anchor exists, so the walk sees only the shapes already there.
    const int shapeId = NextShapeId(drawingRoot);
    pugi::xml_node anchor = drawingRoot.append_child("xdr:absoluteAnchor");
    // Declared here so the anchor reads the same whatever prefixes the rest of the drawing uses.
    anchor.append_attribute("xmlns:xdr") = kDrawingNs;
    anchor.append_attribute("xmlns:a") = kMainDrawingNs;
    anchor.append_attribute("xmlns:r") = kRelationshipsNs;
    // The schema fixes the order of the anchor's children: position, extent, the picture, then
    // clientData.
    pugi::xml_node pos = anchor.append_child("xdr:pos");
    pos.append_attribute("x") = PointsToEmu(placement.leftPoints);
    pos.append_attribute("y") = PointsToEmu(placement.topPoints);
    pugi::xml_node ext = anchor.append_child("xdr:ext");
    ext.append_attribute("cx") = PointsToEmu(placement.widthPoints);
    ext.append_attribute("cy") = PointsToEmu(placement.heightPoints);

    pugi::xml_node pic = anchor.append_child("xdr:pic");
    pugi::xml_node nv = pic.append_child("xdr:nvPicPr");
    pugi::xml_node cNvPr = nv.append_child("xdr:cNvPr");
    cNvPr.append_attribute("id") = shapeId;
    cNvPr.append_attribute("name") = ("Picture " + std::to_string(shapeId)).c_str();
    nv.append_child("xdr:cNvPicPr").append_child("a:picLocks").append_attribute("noChangeAspect") = "1";
    pugi::xml_node fill = pic.append_child("xdr:blipFill");
    fill.append_child("a:blip").append_attribute("r:embed") = imageRelId.c_str();
    // Stretches the image over the whole box, so it is distorted unless the given width and height
    // have its proportions.
    fill.append_child("a:stretch").append_child("a:fillRect");
    pugi::xml_node spPr = pic.append_child("xdr:spPr");
    // Repeats the anchor's box; both are computed from the same placement and have to stay equal.
    pugi::xml_node xfrm = spPr.append_child("a:xfrm");
    pugi::xml_node off = xfrm.append_child("a:off");
    off.append_attribute("x") = PointsToEmu(placement.leftPoints);
    off.append_attribute("y") = PointsToEmu(placement.topPoints);
    pugi::xml_node xext = xfrm.append_child("a:ext");
    xext.append_attribute("cx") = PointsToEmu(placement.widthPoints);
    xext.append_attribute("cy") = PointsToEmu(placement.heightPoints);
    pugi::xml_node geom = spPr.append_child("a:prstGeom");
    geom.append_attribute("prst") = "rect";
    geom.append_child("a:avLst");
    anchor.append_child("xdr:clientData");
}

// Declares the types of what InsertPicture added. An empty newDrawingPart means the sheet already
// had a drawing, whose type is left as it stands.
void EnsureContentTypes(WorkbookPackage& pkg, const std::string& newDrawingPart) {
    const std::string part = "[Content_Types].xml";
    pugi::xml_document doc;
    Parse(doc, pkg.Read(part), part);
    pugi::xml_node root = doc.document_element();
    const std::string prefix = PrefixOf(root.name());
    bool hasJpeg = false;
    for (pugi::xml_node d : root.children()) {
        if (LocalName(d.name()) != "Default") continue;
        std::string ext = d.attribute("Extension").value();
        // Extensions are matched without regard to case, so an existing JPEG entry counts and no
        // second default is added.
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == "jpeg") hasJpeg = true;
    }
    if (!hasJpeg) {
        pugi::xml_node d = root.prepend_child(Qualified(prefix, "Default").c_str());
        d.append_attribute("Extension") = "jpeg";
        d.append_attribute("ContentType") = "image/jpeg";
    }
    if (!newDrawingPart.empty()) {
        pugi::xml_node o = root.append_child(Qualified(prefix, "Override").c_str());
        // Part names here start at the package root with a slash: xl/drawings/drawing1.xml becomes
        // /xl/drawings/drawing1.xml.
        o.append_attribute("PartName") = ("/" + newDrawingPart).c_str();
        o.append_attribute("ContentType") = kDrawingContentType;
    }
    pkg.Write(part, Serialise(doc));
}

// Finds the active sheet, loads or creates its drawing, then adds the image part, its relationship
// and the anchor. Parts are written one after another, so a failure midway leaves the package
// inconsistent; the caller must work on a copy it can throw away.
void InsertPicture(WorkbookPackage& pkg, const std::string& jpeg, const PicturePlacement& placement) {
    const std::string sheetPart = ActiveSheetPart(pkg);
    pugi::xml_document sheet;
    Parse(sheet, pkg.Read(sheetPart), sheetPart);
    pugi::xml_node sheetRoot = sheet.document_element();

    Rels sheetRels;
    sheetRels.Load(pkg, RelsPathOf(sheetPart));

    std::string drawingPart;
    // Stays empty when the sheet already has a drawing, and so tells EnsureContentTypes whether an
    // override is needed.
    std::string newDrawingPart;
    pugi::xml_document drawing;
    if (pugi::xml_node existing = FirstChildNamed(sheetRoot, "drawing")) {
        const std::string target = sheetRels.TargetOf(RelIdOf(existing, sheetRoot));
        if (target.empty()) throw WorkbookFailure{"the active sheet's drawing is not named"};
        drawingPart = ResolveTarget(sheetPart, target);
        Parse(drawing, pkg.Read(drawingPart), drawingPart);
    } else {
        // Other sheets may have drawings of their own, so the name must be one the package does
        // not use yet.
        drawingPart = FreePartName(pkg, "xl/drawings/drawing", ".xml");
        newDrawingPart = drawingPart;
        AddDeclaration(drawing);
        pugi::xml_node root = drawing.append_child("xdr:wsDr");
        root.append_attribute("xmlns:xdr") = kDrawingNs;
        root.append_attribute("xmlns:a") = kMainDrawingNs;
        const std::string relId = sheetRels.Add(kDrawingRelType, RelativeTarget(sheetPart, drawingPart));
        // The drawing element takes its place in the worksheet's fixed order of children.
        const std::string name = Qualified(PrefixOf(sheetRoot.name()), "drawing");
        pugi::xml_node before;
        // Stops at the first child that belongs after the drawing: in a sheet with pageSetup and
        // then tableParts, the new element goes before tableParts. With no such child it goes to
        // the end.
        for (pugi::xml_node c : sheetRoot.children()) {
            if (c.type() != pugi::node_element) continue;
            for (std::string_view later : kAfterDrawing)
                if (LocalName(c.name()) == later) before = c;
            if (before) break;
        }
        pugi::xml_node element = before ? sheetRoot.insert_child_before(name.c_str(), before)
                                        : sheetRoot.append_child(name.c_str());
        // Reuses the prefix the sheet binds for relationships. Otherwise r is declared on the
        // element itself, a form RelIdOf also reads, so the workbook can serve as a template
        // again.
        const std::optional<std::string> relPrefix = PrefixFor(sheetRoot, kRelationshipsNs);
        if (relPrefix && !relPrefix->empty()) {
            element.append_attribute(Qualified(*relPrefix, "id").c_str()) = relId.c_str();
        } else {
            element.append_attribute("xmlns:r") = kRelationshipsNs;
            element.append_attribute("r:id") = relId.c_str();
        }
        // Only a new drawing changes the sheet and its relationships; with an existing one both
        // parts stay as they were.
        pkg.Write(sheetPart, Serialise(sheet));
        pkg.Write(sheetRels.part, Serialise(sheetRels.doc));
    }
    pugi::xml_node drawingRoot = drawing.document_element();
    if (LocalName(drawingRoot.name()) != "wsDr")
        throw WorkbookFailure{"part " + drawingPart + " is not a sheet drawing"};

    // The extension has to be the one EnsureContentTypes declares, since the image gets no
    // override of its own.
    const std::string mediaPart = FreePartName(pkg, "xl/media/image", ".jpeg");
    pkg.Write(mediaPart, jpeg);
    Rels drawingRels;
    // Loaded even for an existing drawing, so that the images it already refers to keep their ids.
    drawingRels.Load(pkg, RelsPathOf(drawingPart));
    const std::string imageRelId = drawingRels.Add(kImageRelType, RelativeTarget(drawingPart, mediaPart));
    AppendPictureAnchor(drawingRoot, imageRelId, placement);
    pkg.Write(drawingPart, Serialise(drawing));
    pkg.Write(drawingRels.part, Serialise(drawingRels.doc));
    EnsureContentTypes(pkg, newDrawingPart);
}

}  // namespace

// A point is 12700 EMU, as an inch has 914400 EMU and 72 points; 10 points give 127000. Fractions
// round to the nearest whole unit.
long long PointsToEmu(double points) {
    return std::llround(points * 12700.0);
}

// Checks both inputs and the target, edits a copy of the template under a temporary name, and
// renames it once the package is closed. The template itself is only read. From the copy onward,
// each failure handled here removes the temporary file before returning its text.
WorkbookOutcome WriteWorkbookWithPicture(const std::string& templatePath, const std::string& picturePath,
                                         const PicturePlacement& placement, const std::string& workbookPath) {
    WorkbookOutcome out;
    struct stat status {};
    // Tested before reading so that an oversized file is not loaded into memory. A failed stat is
    // passed over here; the read below reports it.
    if (::stat(templatePath.c_str(), &status) == 0 &&
        static_cast<std::uint64_t>(status.st_size) > kMaxTemplateBytes) {
        out.error = "the template is " + std::to_string(static_cast<std::uint64_t>(status.st_size)) +
                    " bytes, more than the " + std::to_string(kMaxTemplateBytes) +
                    " a template may be: " + templatePath;
        return out;
    }
    std::string templateBytes;
    // The size is tested again because the file may have grown since the stat.
    if (!storage::ReadWholeFile(templatePath, templateBytes) || templateBytes.size() > kMaxTemplateBytes) {
        out.error = "cannot read " + templatePath;
        return out;
    }
    std::string jpeg;
    if (!storage::ReadWholeFile(picturePath, jpeg) || jpeg.empty()) {
        out.error = "cannot read " + picturePath;
        return out;
    }
    std::error_code ec;
    // An early answer that saves the work; the rename at the end is what decides if the file
    // appears later.
    if (std::filesystem::exists(workbookPath, ec)) {
        out.error = "already exists: " + workbookPath;
        return out;
    }
    // Lies in the same folder as the target, so the final rename stays within one file system.
    const std::string temporary = workbookPath + ".part";
    if (!storage::WriteWholeFile(temporary, templateBytes)) {
        std::filesystem::remove(temporary, ec);
        out.error = "cannot write " + temporary;
        return out;
    }
    try {
        // The package object lives inside the try and is destroyed before a handler deletes the
        // file under it.
        WorkbookPackage pkg(temporary);
        InsertPicture(pkg, jpeg, placement);
        pkg.Close();
    } catch (const WorkbookFailure& f) {
        std::filesystem::remove(temporary, ec);
        out.error = f.text + " (" + templatePath + ")";
        return out;
    } catch (const std::bad_alloc&) {
        // Within the bounds this should not happen; should it, the print ends, not the program.
        std::filesystem::remove(temporary, ec);
        out.error = "not enough memory for the template " + templatePath;
        return out;
    }
    // A workbook that appeared meanwhile is kept.
    if (const int error = storage::RenameNoReplace(temporary, workbookPath); error != 0) {
        // Copied into a string at once, because later library calls may overwrite the buffer
        // strerror returns.
        const std::string why = std::strerror(error);
        std::filesystem::remove(temporary, ec);
        out.error = "cannot write " + workbookPath + ": " + why;
        return out;
    }
    out.ok = true;
    return out;
}

// Puts the time between the template's stem and its extension. A second workbook within the same
// second gets -2 before the extension, the next -3. The name is only found free, not reserved, so
// the caller's rename must still refuse an existing file.
std::string NewWorkbookPath(const std::string& folder, const std::string& templateName,
                            const storage::CaptureTime& now) {
    const auto dot = templateName.rfind('.');
    const std::string stem = dot == std::string::npos ? templateName : templateName.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : templateName.substr(dot);
    char stamp[32];
    // Fixed widths with leading zeros, minute 7 as 07, let names from different seconds sort by
    // time.
    std::snprintf(stamp, sizeof stamp, "-%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    std::string path = folder + stem + stamp + ext;
    std::error_code ec;
    // On an error exists returns false, so the loop ends with the current name instead of running
    // on.
    for (int n = 2; std::filesystem::exists(path, ec); ++n)
        path = folder + stem + stamp + "-" + std::to_string(n) + ext;
    return path;
}

}  // namespace library
