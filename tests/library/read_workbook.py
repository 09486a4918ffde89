#!/usr/bin/env python3
"""Reads a spreadsheet package with Python's own zip and XML readers and prints what its active sheet shows:
one line per picture, "picture <x> <y> <cx> <cy> <media part> same|other" (same: the bytes of the file given second), plus the lines
"drawing-ref ok" when the sheet references its drawing and "content-types ok" when the package declares the
drawing and JPEG types. Used by the workbook tests as a reader independent of the program's."""
import sys
import zipfile
import xml.etree.ElementTree as ET

from package_reader import R, S, rels_of, workbook

XDR = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"
CT = "http://schemas.openxmlformats.org/package/2006/content-types"


def main():
    z = zipfile.ZipFile(sys.argv[1])
    if z.testzip() is not None:
        print("damaged")
        return
    book, wb, active, sheets = workbook(z)
    sheet_el = sheets[active]
    sheet = rels_of(z, book)[sheet_el.get("{%s}id" % R)][1]
    print("sheet", sheet)
    ws = ET.fromstring(z.read(sheet))
    drawing_el = ws.find("{%s}drawing" % S)
    if drawing_el is None:
        print("no drawing")
        return
    names = [c.tag.split("}")[1] for c in ws]
    after = {"legacyDrawing", "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls",
             "webPublishItems", "tableParts", "extLst"}
    order_ok = all(n in after for n in names[names.index("drawing") + 1:])
    ty, drawing = rels_of(z, sheet)[drawing_el.get("{%s}id" % R)]
    if ty.endswith("/drawing") and drawing in z.namelist() and order_ok:
        print("drawing-ref ok")
    dr = ET.fromstring(z.read(drawing))
    drels = rels_of(z, drawing)
    for anchor in dr:
        pic = anchor.find("{%s}pic" % XDR)
        if pic is None:
            continue
        pos = anchor.find("{%s}pos" % XDR)
        ext = anchor.find("{%s}ext" % XDR)
        if pos is None:  # a cell anchor: the picture's own transform
            pos = pic.find("{%s}spPr/{%s}xfrm/{%s}off" % (XDR, A, A))
            ext = pic.find("{%s}spPr/{%s}xfrm/{%s}ext" % (XDR, A, A))
        blip = pic.find("{%s}blipFill/{%s}blip" % (XDR, A))
        if blip.get("{%s}link" % R) is not None:
            print("linked")
        ty, media = drels[blip.get("{%s}embed" % R)]
        same = "same" if len(sys.argv) > 2 and z.read(media) == open(sys.argv[2], "rb").read() else "other"
        print("picture", pos.get("x"), pos.get("y"), ext.get("cx"), ext.get("cy"), media, same)
    ct = ET.fromstring(z.read("[Content_Types].xml"))
    defaults = {d.get("Extension").lower(): d.get("ContentType") for d in ct.findall("{%s}Default" % CT)}
    overrides = {o.get("PartName"): o.get("ContentType") for o in ct.findall("{%s}Override" % CT)}
    if (defaults.get("jpeg") == "image/jpeg" and
            overrides.get("/" + drawing) == "application/vnd.openxmlformats-officedocument.drawing+xml"):
        print("content-types ok")


main()
