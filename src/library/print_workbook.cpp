#include "library/print_workbook.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include <zip.h>
#include <pugixml.hpp>

#include "storage/file_io.h"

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

struct Failure {
    std::string text;
};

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
    for (pugi::xml_attribute a : root.attributes()) {
        const std::string_view name = a.name();
        if (a.value() != uri) continue;
        if (name == "xmlns") return std::string();
        if (name.substr(0, 6) == "xmlns:") return std::string(name.substr(6));
    }
    return std::nullopt;
}

pugi::xml_node FirstChildNamed(pugi::xml_node parent, std::string_view local) {
    for (pugi::xml_node c : parent.children())
        if (c.type() == pugi::node_element && LocalName(c.name()) == local) return c;
    return {};
}

// "xl/worksheets/sheet1.xml" -> "xl/worksheets/"
std::string FolderOf(const std::string& part) {
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string RelsPathOf(const std::string& part) {
    const auto slash = part.rfind('/');
    const std::string name = slash == std::string::npos ? part : part.substr(slash + 1);
    return FolderOf(part) + "_rels/" + name + ".rels";
}

// A relationship's target as a part name of the package (no leading '/').
std::string ResolveTarget(const std::string& sourcePart, const std::string& target) {
    std::string joined =
        !target.empty() && target[0] == '/' ? target.substr(1) : FolderOf(sourcePart) + target;
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= joined.size()) {
        const auto slash = joined.find('/', start);
        const std::string seg =
            joined.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (seg == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!seg.empty() && seg != ".") {
            segments.push_back(seg);
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string out;
    for (const std::string& s : segments) out += (out.empty() ? "" : "/") + s;
    return out;
}

// The target to write in sourcePart's relationships for targetPart.
std::string RelativeTarget(const std::string& sourcePart, const std::string& targetPart) {
    std::string from = FolderOf(sourcePart);
    std::string up;
    while (!from.empty() && targetPart.compare(0, from.size(), from) != 0) {
        from.pop_back();  // the trailing '/'
        const auto slash = from.rfind('/');
        from = slash == std::string::npos ? std::string() : from.substr(0, slash + 1);
        up += "../";
    }
    return up + targetPart.substr(from.size());
}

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

class Package {
public:
    explicit Package(const std::string& path) : m_path(path) {
        int error = 0;
        m_zip = zip_open(path.c_str(), 0, &error);
        if (m_zip == nullptr) {
            zip_error_t ze;
            zip_error_init_with_code(&ze, error);
            const std::string why = zip_error_strerror(&ze);
            zip_error_fini(&ze);
            throw Failure{"not a workbook package (" + why + "): " + path};
        }
        try {
            CheckDeclaredSizes();
        } catch (...) {
            zip_discard(m_zip);  // no destructor runs for a constructor that throws
            throw;
        }
    }
    ~Package() {
        if (m_zip != nullptr) zip_discard(m_zip);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    bool Has(const std::string& name) {
        return Current(name) != nullptr || zip_name_locate(m_zip, name.c_str(), 0) >= 0;
    }

    // The part as far as it really goes: what its header declares only has to agree at the end. Reading
    // stops as soon as the part, or all parts read so far, pass the template's bounds.
    std::string Read(const std::string& name) {
        if (const std::string* pending = Current(name)) return *pending;
        const zip_int64_t index = zip_name_locate(m_zip, name.c_str(), 0);
        zip_stat_t st;
        zip_stat_init(&st);
        if (index < 0 || zip_stat_index(m_zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
            (st.valid & ZIP_STAT_SIZE) == 0 || (st.valid & ZIP_STAT_COMP_SIZE) == 0)
            throw Failure{"part " + name + " missing in " + m_path};
        zip_file_t* f = zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), 0);
        if (f == nullptr) throw Failure{"part " + name + " cannot be read in " + m_path};
        std::string data;
        std::string failure;
        char buffer[1 << 16];
        for (;;) {
            const zip_int64_t got = zip_fread(f, buffer, sizeof buffer);
            if (got <= 0) {
                if (got < 0) failure = "part " + name + " cannot be read in " + m_path;
                break;
            }
            data.append(buffer, static_cast<std::size_t>(got));
            m_expanded += static_cast<std::uint64_t>(got);
            failure = ExpansionFailure(name, data.size(), st.comp_size);
            if (failure.empty() && m_expanded > kMaxTemplateExpandedBytes) failure = TotalFailure(m_expanded);
            if (!failure.empty()) break;
        }
        zip_fclose(f);
        if (failure.empty() && data.size() != st.size)
            failure = "part " + name + " cannot be read in " + m_path;
        if (!failure.empty()) throw Failure{failure};
        return data;
    }

    // The data must stay alive until Close: libzip reads it then.
    void Write(const std::string& name, std::string data) {
        m_pending.emplace_back(name, std::move(data));
        const std::string& kept = m_pending.back().second;
        zip_source_t* source = zip_source_buffer(m_zip, kept.data(), kept.size(), 0);
        if (source == nullptr) throw Failure{"cannot add " + name + " to " + m_path};
        if (zip_file_add(m_zip, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            throw Failure{"cannot add " + name + " to " + m_path + ": " + zip_strerror(m_zip)};
        }
    }

    void Close() {
        if (zip_close(m_zip) != 0) throw Failure{"cannot write " + m_path + ": " + zip_strerror(m_zip)};
        m_zip = nullptr;
    }

private:
    // Refuses, before anything is read, a package whose central directory already says it is more than a
    // template may be: too many parts, a part too large or packed too tightly, too much in all.
    void CheckDeclaredSizes() {
        const zip_int64_t count = zip_get_num_entries(m_zip, 0);
        if (count < 0) throw Failure{"not a workbook package: " + m_path};
        if (static_cast<std::uint64_t>(count) > kMaxTemplateParts)
            throw Failure{"the package holds " + Number(static_cast<std::uint64_t>(count)) +
                          " parts, more than the " + Number(kMaxTemplateParts) + " a template may hold"};
        std::uint64_t total = 0;
        for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(m_zip, i, 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0 ||
                (st.valid & ZIP_STAT_COMP_SIZE) == 0)
                throw Failure{"part " + Number(i) + " cannot be read in " + m_path};
            const std::string name = (st.valid & ZIP_STAT_NAME) != 0 ? st.name : Number(i);
            const std::string failure = ExpansionFailure(name, st.size, st.comp_size);
            if (!failure.empty()) throw Failure{failure};
            total += st.size;  // each at most kMaxTemplatePartBytes: no wrap-around
            if (total > kMaxTemplateExpandedBytes) throw Failure{TotalFailure(total)};
        }
    }

    const std::string* Current(const std::string& name) const {
        for (auto it = m_pending.rbegin(); it != m_pending.rend(); ++it)
            if (it->first == name) return &it->second;
        return nullptr;
    }

    std::string m_path;
    zip_t* m_zip = nullptr;
    std::uint64_t m_expanded = 0;  // bytes of every part read so far
    std::deque<std::pair<std::string, std::string>> m_pending;
};

void Parse(pugi::xml_document& doc, const std::string& text, const std::string& part) {
    const pugi::xml_parse_result r = doc.load_buffer(
        text.data(), text.size(), pugi::parse_full | pugi::parse_ws_pcdata, pugi::encoding_auto);
    if (!r) throw Failure{"part " + part + " is not well-formed XML (" + r.description() + ")"};
}

std::string Serialise(const pugi::xml_document& doc) {
    struct Writer : pugi::xml_writer {
        std::string out;
        void write(const void* data, std::size_t size) override {
            out.append(static_cast<const char*>(data), size);
        }
    } writer;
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
    std::string part;

    void Load(Package& pkg, const std::string& relsPart) {
        part = relsPart;
        if (pkg.Has(relsPart)) {
            Parse(doc, pkg.Read(relsPart), relsPart);
        } else {
            AddDeclaration(doc);
            doc.append_child("Relationships").append_attribute("xmlns") = kPackageRelsNs;
        }
        if (!Root()) throw Failure{"part " + relsPart + " has no relationships"};
    }
    pugi::xml_node Root() const {
        pugi::xml_node root = doc.document_element();
        return LocalName(root.name()) == "Relationships" ? root : pugi::xml_node();
    }
    std::string TargetOf(const std::string& id) const {
        for (pugi::xml_node r : Root().children())
            if (LocalName(r.name()) == "Relationship" && id == r.attribute("Id").value())
                return r.attribute("Target").value();
        return {};
    }
    std::string Add(const std::string& type, const std::string& target) {
        std::string id;
        for (int n = 1;; ++n) {
            id = "rId" + std::to_string(n);
            bool taken = false;
            for (pugi::xml_node r : Root().children())
                if (id == r.attribute("Id").value()) taken = true;
            if (!taken) break;
        }
        pugi::xml_node r = Root().append_child(Qualified(PrefixOf(Root().name()), "Relationship").c_str());
        r.append_attribute("Id") = id.c_str();
        r.append_attribute("Type") = type.c_str();
        r.append_attribute("Target") = target.c_str();
        return id;
    }
};

// The first part name "<stem><n><ext>" the package does not hold.
std::string FreePartName(Package& pkg, const std::string& stem, const std::string& ext) {
    for (int n = 1;; ++n) {
        const std::string name = stem + std::to_string(n) + ext;
        if (!pkg.Has(name)) return name;
    }
}

// The relationship id attribute of an element ("r:id"), with the prefix the document binds.
std::string RelIdOf(pugi::xml_node element, pugi::xml_node root) {
    const std::optional<std::string> prefix = PrefixFor(root, kRelationshipsNs);
    if (prefix && !prefix->empty()) return element.attribute(Qualified(*prefix, "id").c_str()).value();
    for (pugi::xml_attribute a : element.attributes())  // declared on the element itself
        if (LocalName(a.name()) == "id" && std::string_view(a.name()).find(':') != std::string_view::npos)
            return a.value();
    return {};
}

std::string ActiveSheetPart(Package& pkg) {
    pugi::xml_document rootRels;
    Parse(rootRels, pkg.Read("_rels/.rels"), "_rels/.rels");
    std::string workbookPart;
    for (pugi::xml_node r : rootRels.document_element().children()) {
        const std::string_view type = r.attribute("Type").value();
        if (type.size() >= 15 && type.substr(type.size() - 15) == "/officeDocument") {
            workbookPart = ResolveTarget("", r.attribute("Target").value());
            break;
        }
    }
    if (workbookPart.empty()) throw Failure{"the package names no workbook"};

    pugi::xml_document workbook;
    Parse(workbook, pkg.Read(workbookPart), workbookPart);
    const pugi::xml_node root = workbook.document_element();
    int active = 0;
    if (pugi::xml_node views = FirstChildNamed(root, "bookViews"))
        if (pugi::xml_node view = FirstChildNamed(views, "workbookView"))
            active = view.attribute("activeTab").as_int(0);
    pugi::xml_node sheet;
    int index = 0;
    for (pugi::xml_node s : FirstChildNamed(root, "sheets").children()) {
        if (s.type() != pugi::node_element || LocalName(s.name()) != "sheet") continue;
        if (index++ == active) {
            sheet = s;
            break;
        }
    }
    if (!sheet) throw Failure{"the workbook has no active sheet"};
    Rels rels;
    rels.Load(pkg, RelsPathOf(workbookPart));
    const std::string target = rels.TargetOf(RelIdOf(sheet, root));
    if (target.empty()) throw Failure{"the active sheet's part is not named"};
    return ResolveTarget(workbookPart, target);
}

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
    root.traverse(walker);
    return walker.highest + 1;
}

void AppendPictureAnchor(pugi::xml_node drawingRoot, const std::string& imageRelId,
                         const PicturePlacement& placement) {
    const int shapeId = NextShapeId(drawingRoot);
    pugi::xml_node anchor = drawingRoot.append_child("xdr:absoluteAnchor");
    // Declared here so the anchor reads the same whatever prefixes the rest of the drawing uses.
    anchor.append_attribute("xmlns:xdr") = kDrawingNs;
    anchor.append_attribute("xmlns:a") = kMainDrawingNs;
    anchor.append_attribute("xmlns:r") = kRelationshipsNs;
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
    fill.append_child("a:stretch").append_child("a:fillRect");
    pugi::xml_node spPr = pic.append_child("xdr:spPr");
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

void EnsureContentTypes(Package& pkg, const std::string& newDrawingPart) {
    const std::string part = "[Content_Types].xml";
    pugi::xml_document doc;
    Parse(doc, pkg.Read(part), part);
    pugi::xml_node root = doc.document_element();
    const std::string prefix = PrefixOf(root.name());
    bool hasJpeg = false;
    for (pugi::xml_node d : root.children()) {
        if (LocalName(d.name()) != "Default") continue;
        std::string ext = d.attribute("Extension").value();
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
        o.append_attribute("PartName") = ("/" + newDrawingPart).c_str();
        o.append_attribute("ContentType") = kDrawingContentType;
    }
    pkg.Write(part, Serialise(doc));
}

void InsertPicture(Package& pkg, const std::string& jpeg, const PicturePlacement& placement) {
    const std::string sheetPart = ActiveSheetPart(pkg);
    pugi::xml_document sheet;
    Parse(sheet, pkg.Read(sheetPart), sheetPart);
    pugi::xml_node sheetRoot = sheet.document_element();

    Rels sheetRels;
    sheetRels.Load(pkg, RelsPathOf(sheetPart));

    std::string drawingPart;
    std::string newDrawingPart;
    pugi::xml_document drawing;
    if (pugi::xml_node existing = FirstChildNamed(sheetRoot, "drawing")) {
        const std::string target = sheetRels.TargetOf(RelIdOf(existing, sheetRoot));
        if (target.empty()) throw Failure{"the active sheet's drawing is not named"};
        drawingPart = ResolveTarget(sheetPart, target);
        Parse(drawing, pkg.Read(drawingPart), drawingPart);
    } else {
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
        for (pugi::xml_node c : sheetRoot.children()) {
            if (c.type() != pugi::node_element) continue;
            for (std::string_view later : kAfterDrawing)
                if (LocalName(c.name()) == later) before = c;
            if (before) break;
        }
        pugi::xml_node element = before ? sheetRoot.insert_child_before(name.c_str(), before)
                                        : sheetRoot.append_child(name.c_str());
        const std::optional<std::string> relPrefix = PrefixFor(sheetRoot, kRelationshipsNs);
        if (relPrefix && !relPrefix->empty()) {
            element.append_attribute(Qualified(*relPrefix, "id").c_str()) = relId.c_str();
        } else {
            element.append_attribute("xmlns:r") = kRelationshipsNs;
            element.append_attribute("r:id") = relId.c_str();
        }
        pkg.Write(sheetPart, Serialise(sheet));
        pkg.Write(sheetRels.part, Serialise(sheetRels.doc));
    }
    pugi::xml_node drawingRoot = drawing.document_element();
    if (LocalName(drawingRoot.name()) != "wsDr")
        throw Failure{"part " + drawingPart + " is not a sheet drawing"};

    const std::string mediaPart = FreePartName(pkg, "xl/media/image", ".jpeg");
    pkg.Write(mediaPart, jpeg);
    Rels drawingRels;
    drawingRels.Load(pkg, RelsPathOf(drawingPart));
    const std::string imageRelId = drawingRels.Add(kImageRelType, RelativeTarget(drawingPart, mediaPart));
    AppendPictureAnchor(drawingRoot, imageRelId, placement);
    pkg.Write(drawingPart, Serialise(drawing));
    pkg.Write(drawingRels.part, Serialise(drawingRels.doc));
    EnsureContentTypes(pkg, newDrawingPart);
}

// Renames without replacing: a workbook that appeared meanwhile is kept.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    std::error_code ec;
    if (std::filesystem::exists(to, ec) || ec) return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

long long PointsToEmu(double points) {
    return std::llround(points * 12700.0);
}

WorkbookOutcome WriteWorkbookWithPicture(const std::string& templatePath, const std::string& picturePath,
                                         const PicturePlacement& placement, const std::string& workbookPath) {
    WorkbookOutcome out;
    struct stat status {};
    if (::stat(templatePath.c_str(), &status) == 0 &&
        static_cast<std::uint64_t>(status.st_size) > kMaxTemplateBytes) {
        out.error = "the template is " + Number(static_cast<std::uint64_t>(status.st_size)) +
                    " bytes, more than the " + Number(kMaxTemplateBytes) +
                    " a template may be: " + templatePath;
        return out;
    }
    std::string templateBytes;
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
    if (std::filesystem::exists(workbookPath, ec)) {
        out.error = "already exists: " + workbookPath;
        return out;
    }
    const std::string temporary = workbookPath + ".part";
    if (!storage::WriteWholeFile(temporary, templateBytes)) {
        std::filesystem::remove(temporary, ec);
        out.error = "cannot write " + temporary;
        return out;
    }
    try {
        Package pkg(temporary);
        InsertPicture(pkg, jpeg, placement);
        pkg.Close();
    } catch (const Failure& f) {
        std::filesystem::remove(temporary, ec);
        out.error = f.text + " (" + templatePath + ")";
        return out;
    } catch (const std::bad_alloc&) {
        // Within the bounds this should not happen; should it, the print ends, not the program.
        std::filesystem::remove(temporary, ec);
        out.error = "not enough memory for the template " + templatePath;
        return out;
    }
    if (!RenameNoReplace(temporary, workbookPath)) {
        const std::string why = std::strerror(errno);
        std::filesystem::remove(temporary, ec);
        out.error = "cannot write " + workbookPath + ": " + why;
        return out;
    }
    out.ok = true;
    return out;
}

std::string NewWorkbookPath(const std::string& folder, const std::string& templateName,
                            const storage::CaptureTime& now) {
    const auto dot = templateName.rfind('.');
    const std::string stem = dot == std::string::npos ? templateName : templateName.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : templateName.substr(dot);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "-%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    std::string path = folder + stem + stamp + ext;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(path, ec); ++n)
        path = folder + stem + stamp + "-" + std::to_string(n) + ext;
    return path;
}

}  // namespace library
