"""What the two spreadsheet readers of the library tests share: the package's relationships and its workbook
with the active sheet, read with Python's own zip and XML readers."""
import posixpath
import xml.etree.ElementTree as ET

R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PR = "http://schemas.openxmlformats.org/package/2006/relationships"
S = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"


def rels_of(z, part):
    """The relationships of a part (the package's own for ""): id -> (type, part path); none when it has no
    relationships part."""
    folder, name = posixpath.split(part)
    path = posixpath.join(folder, "_rels", name + ".rels")
    out = {}
    if path in z.namelist():
        for r in ET.fromstring(z.read(path)).findall("{%s}Relationship" % PR):
            target = r.get("Target")
            resolved = target[1:] if target.startswith("/") else posixpath.normpath(posixpath.join(folder, target))
            out[r.get("Id")] = (r.get("Type"), resolved)
    return out


def workbook(z):
    """The workbook part's path, its XML, the index of its active sheet and its sheet elements."""
    book = [t for (ty, t) in rels_of(z, "").values() if ty.endswith("/officeDocument")][0]
    wb = ET.fromstring(z.read(book))
    view = wb.find("{%s}bookViews/{%s}workbookView" % (S, S))
    active = int(view.get("activeTab", "0")) if view is not None else 0
    return book, wb, active, wb.findall("{%s}sheets/{%s}sheet" % (S, S))
