#!/usr/bin/python3
"""Prints the sheets of an .xlsx file as JSON: names, cells (type, value, number format),
row heights and column widths."""
import json
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
      "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
      "p": "http://schemas.openxmlformats.org/package/2006/relationships"}
BUILTIN_FORMATS = {0: "General", 14: "m/d/yyyy"}


def text_of(node):
    return "".join(t.text or "" for t in node.iter("{%s}t" % NS["m"]))


def main(path):
    book = zipfile.ZipFile(path)
    shared = []
    if "xl/sharedStrings.xml" in book.namelist():
        root = ET.fromstring(book.read("xl/sharedStrings.xml"))
        shared = [text_of(si) for si in root.findall("m:si", NS)]
    styles = ET.fromstring(book.read("xl/styles.xml"))
    formats = dict(BUILTIN_FORMATS)
    for fmt in styles.findall("m:numFmts/m:numFmt", NS):
        formats[int(fmt.get("numFmtId"))] = fmt.get("formatCode")
    xfs = [int(xf.get("numFmtId", "0")) for xf in styles.findall("m:cellXfs/m:xf", NS)]
    rels = ET.fromstring(book.read("xl/_rels/workbook.xml.rels"))
    targets = {rel.get("Id"): rel.get("Target") for rel in rels.findall("p:Relationship", NS)}
    workbook = ET.fromstring(book.read("xl/workbook.xml"))
    sheets = []
    for sheet in workbook.findall("m:sheets/m:sheet", NS):
        target = targets[sheet.get("{%s}id" % NS["r"])]
        root = ET.fromstring(book.read("xl/" + target.lstrip("/").replace("xl/", "", 1)))
        cells, heights, widths = {}, {}, {}
        for row in root.findall("m:sheetData/m:row", NS):
            if row.get("ht"):
                heights[row.get("r")] = float(row.get("ht"))
            for cell in row.findall("m:c", NS):
                kind = cell.get("t", "n")
                value = cell.find("m:v", NS)
                if kind == "s":
                    entry = {"t": "s", "v": shared[int(value.text)]}
                elif kind == "inlineStr":
                    entry = {"t": "s", "v": text_of(cell.find("m:is", NS))}
                elif kind == "str":
                    entry = {"t": "s", "v": value.text or ""}
                elif value is None:
                    entry = {"t": "blank"}
                else:
                    entry = {"t": "n", "v": float(value.text)}
                style = int(cell.get("s", "0"))
                entry["fmt"] = formats.get(xfs[style] if style < len(xfs) else 0, "")
                cells[cell.get("r")] = entry
        for col in root.findall("m:cols/m:col", NS):
            widths[col.get("min")] = float(col.get("width"))
        sheets.append({"name": sheet.get("name"), "cells": cells, "heights": heights, "widths": widths})
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
