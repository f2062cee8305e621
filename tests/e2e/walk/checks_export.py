"""Checks on the exported files of the fill phase: the split folder (Word + PDF of every document) and the merged
file with its PDF."""
import glob
import os
import subprocess
import zipfile
from xml.dom import minidom

from driver import check


def docx_parts_parse(path):
    """Every XML part of the Word file parses."""
    with zipfile.ZipFile(path) as z:
        for name in z.namelist():
            if name.endswith(".xml") or name.endswith(".rels"):
                minidom.parseString(z.read(name))
    return True


def pdf_text(path):
    return subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True).stdout


def words(text):
    return " ".join(text.split())


def after_fill(ctx):
    typed = ctx.findings.get("typed", {})
    split = os.path.join(ctx.out, "tach")
    docx = sorted(glob.glob(os.path.join(split, "**", "*.docx"), recursive=True))
    pdfs = sorted(glob.glob(os.path.join(split, "**", "*.pdf"), recursive=True))
    names = [os.path.relpath(p, split) for p in docx + pdfs]
    check("the set is written as Word files, several documents", len(docx) >= 2, names)
    check("every Word file has its PDF beside it", sorted(p[:-5] for p in docx) == sorted(p[:-4] for p in pdfs), names)
    for path in docx:
        try:
            ok = docx_parts_parse(path)
        except Exception as error:  # a broken zip or a part that is not well-formed XML
            ok = error
        check(f"{os.path.basename(path)}: every part is well-formed XML", ok is True, ok)
    contract = [p for p in pdfs if os.path.basename(p).startswith("01")]
    check("the contract's own PDF is there (01_…)", len(contract) == 1, names)
    if contract:
        text = words(pdf_text(contract[0]))
        check("the contract's PDF holds the typed number", typed.get("number", "?") in text, text[:400])
        check("the contract's PDF holds the typed subject", typed.get("subject", "?") in text, text[:400])
    merged = os.path.join(ctx.out, "gop", "bo-ho-so.docx")
    check("the merged Word file is written where it was asked and opens",
          os.path.isfile(merged) and docx_parts_parse(merged), glob.glob(os.path.join(ctx.out, "gop", "*")))
    merged_pdf = merged[:-5] + ".pdf"
    check("the merged PDF is beside it", os.path.isfile(merged_pdf))
    if os.path.isfile(merged_pdf) and contract:
        pages = pdf_text(merged_pdf).split("\f")
        check("the merged PDF's first page holds the typed number", typed.get("number", "?") in words(pages[0]))
        check("the merged PDF holds every document: more pages than the contract alone",
              len(pages) > len(pdf_text(contract[0]).split("\f")), len(pages))
