# Reads an XLSX file twice, independently of the writer: its cells through openpyxl and its
# package parts through zipfile. Input {"v": path}; output {"v": {...}} (see the keys below).
# With the argument --serve it reads one JSON path per line and prints one JSON result per line,
# so that a test starts python and imports openpyxl once for all its workbooks.
import datetime
import json
import sys
import xml.etree.ElementTree as ET
import zipfile

import openpyxl

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}


def probe(path):
    sheet = openpyxl.load_workbook(path).active
    rows = []
    for row in sheet.iter_rows():
        cells = []
        for cell in row:
            value = cell.value
            if isinstance(value, (datetime.datetime, datetime.date)):
                value = {"date": value.strftime("%Y-%m-%d"), "format": cell.number_format}
            cells.append(value)
        rows.append(cells)

    with zipfile.ZipFile(path) as package:
        xml = ET.fromstring(package.read("xl/worksheets/sheet1.xml"))
        widths = {}
        for col in xml.iterfind("m:cols/m:col", NS):
            for index in range(int(col.get("min")), int(col.get("max")) + 1):
                widths[str(index)] = float(col.get("width"))
        first = xml.find("m:sheetData/m:row[@r='1']", NS)
        height = float(first.get("ht")) if first is not None and first.get("ht") else None
        styles = ET.fromstring(package.read("xl/styles.xml"))
        formats = [f.get("formatCode") for f in styles.iterfind("m:numFmts/m:numFmt", NS)]

    return {
        "rows": rows,                       # cells: null, number, text or {"date", "format"}
        "columnCount": sheet.max_column if rows else 0,
        "openpyxlHeight": sheet.row_dimensions[1].height,
        "height": height,                   # row 1's height in the sheet part
        "widths": widths,                   # column number -> width, from <cols>
        "formats": formats,
    }


if sys.argv[1:] == ["--serve"]:
    for line in sys.stdin:
        print(json.dumps(probe(json.loads(line)), ensure_ascii=False), flush=True)
else:
    print(json.dumps({"v": probe(json.load(sys.stdin)["v"])}, ensure_ascii=False))
