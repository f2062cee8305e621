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


def pdf_pages(path):
    """The text of every page in reading order, white space collapsed (a name broken over two lines reads whole)."""
    text = subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True).stdout
    return [words(page) for page in text.split("\f")[:-1] or [""]]


def words(text):
    return " ".join(text.split())


def pages_holding(pages, wanted):
    """The numbers (from 1) of the pages that hold `wanted`."""
    return [n for n, page in enumerate(pages, 1) if wanted and words(wanted) in page]


def check_contents(ctx, pdfs):
    """The typed particulars on the pages a reader looks for them: number, subject and both parties on the
    contract's first page; the amount in words (as the preview printed it) in the contract, in the main quotation
    and, in the merged file, on the pages of both."""
    typed = ctx.findings.get("typed", {})
    names = ctx.findings.get("party-names", {})
    amount = ctx.findings.get("amount", {})
    check("the page reported the party names and the amount in words", names.get("a") and names.get("b") and
          amount.get("contract"), (names, amount))
    by_prefix = {os.path.basename(p)[:2]: p for p in pdfs}
    contract = by_prefix.get("01")
    quote = by_prefix.get("05")
    if not contract or not quote:
        check("the contract's and the main quotation's PDFs are there", False, sorted(by_prefix))
        return
    first = pdf_pages(contract)[0]
    for what, value in [("number", typed.get("number")), ("subject", typed.get("subject")),
                        ("Party A's name", names.get("a")), ("Party B's name", names.get("b"))]:
        check(f"the contract's first page holds the {what} {value!r}", bool(value) and words(value) in first, first[:600])
    in_contract = pages_holding(pdf_pages(contract), f"{amount.get('figure')} đồng (Bằng chữ: {amount.get('contract')})")
    check("the contract's price article holds the amount in figures and words", len(in_contract) == 1, amount)
    in_quote = pages_holding(pdf_pages(quote), f"(Bằng chữ: {amount.get('quote')})")
    check("the main quotation holds the total in words under its table", len(in_quote) == 1, amount)
    merged = pdf_pages(os.path.join(ctx.out, "gop", "bo-ho-so.pdf"))
    contract_pages = len(pdf_pages(contract))
    check("the merged PDF's first page holds the number and both parties",
          all(words(v) in merged[0] for v in (typed.get("number", "?"), names.get("a", "?"), names.get("b", "?"))), merged[0][:600])
    check("the merged PDF holds the contract's amount in words within the contract's pages",
          any(p <= contract_pages for p in pages_holding(merged, f"(Bằng chữ: {amount.get('contract')})")), amount)


def after_fill(ctx):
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
    merged = os.path.join(ctx.out, "gop", "bo-ho-so.docx")
    check("the merged Word file is written where it was asked and opens",
          os.path.isfile(merged) and docx_parts_parse(merged), glob.glob(os.path.join(ctx.out, "gop", "*")))
    merged_pdf = merged[:-5] + ".pdf"
    check("the merged PDF is beside it", os.path.isfile(merged_pdf))
    if os.path.isfile(merged_pdf) and contract:
        pages = pdf_pages(merged_pdf)
        check("the merged PDF holds every document: more pages than the contract alone",
              len(pages) > len(pdf_pages(contract[0])), len(pages))
        check_contents(ctx, pdfs)
