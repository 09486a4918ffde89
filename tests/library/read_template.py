#!/usr/bin/env python3
"""Reads a print template with Python's own zip and XML readers and prints its page, one fact a line:
"sheets <names>" (the workbook's sheets, the active one first), "print-area <sheet>!<range>", "page paper=<n>
orientation=<o> fit=<w>x<h> fit-to-page=<0|1>", "styles ok" when the workbook names a styles part that is
there, and "cells <n>" for the cells the active sheet holds. Used by the template tests as a reader
independent of the program's."""
import sys
import zipfile
import xml.etree.ElementTree as ET

from package_reader import R, S, rels_of, workbook


def main():
    z = zipfile.ZipFile(sys.argv[1])
    if z.testzip() is not None:
        print("damaged")
        return
    book, wb, active, sheets = workbook(z)
    names = [s.get("name") for s in sheets]
    print("sheets", " ".join([names[active]] + names[:active] + names[active + 1:]))
    for d in wb.findall("{%s}definedNames/{%s}definedName" % (S, S)):
        if d.get("name") == "_xlnm.Print_Area" and d.get("localSheetId") == str(active):
            print("print-area", d.text)
    book_rels = rels_of(z, book)
    styles = [t for (ty, t) in book_rels.values() if ty.endswith("/styles")]
    if styles and styles[0] in z.namelist() and ET.fromstring(z.read(styles[0])).tag == "{%s}styleSheet" % S:
        print("styles ok")
    ws = ET.fromstring(z.read(book_rels[sheets[active].get("{%s}id" % R)][1]))
    setup = ws.find("{%s}pageSetup" % S)
    fit = ws.find("{%s}sheetPr/{%s}pageSetUpPr" % (S, S))
    print("page paper=%s orientation=%s fit=%sx%s fit-to-page=%s" % (
        setup.get("paperSize"), setup.get("orientation"), setup.get("fitToWidth"), setup.get("fitToHeight"),
        fit.get("fitToPage") if fit is not None else "0"))
    print("cells", len(ws.findall("{%s}sheetData/{%s}row/{%s}c" % (S, S, S))))


main()
