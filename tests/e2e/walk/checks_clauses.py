"""Checks on the exported split set for what the clause step and the handover and payment step typed: the bold word
and the extra article in the contract's Word file and PDF, and the handover and payment texts in the PDFs of the
handover record (04_…), the advance payment request (07_…) and the payment proposal (08_…)."""
import glob
import os
import subprocess
import zipfile
from xml.dom import minidom

from checks_export import words
from driver import check

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
# The contract type whose handover record is one record per phase, each with its own e-mail and links.
PHASED = {"website"}


def pdf_words(path):
    """The PDF's text in reading order (no layout, so a table cell's wrapped lines stay together), blanks joined."""
    return words(subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True).stdout)


def one(split, prefix, ext):
    found = sorted(glob.glob(os.path.join(split, "**", f"{prefix}_*.{ext}"), recursive=True))
    check(f"one {prefix}_….{ext} in the split set", len(found) == 1, [os.path.basename(p) for p in found])
    return found[0] if len(found) == 1 else None


def is_bold(run):
    """A run is bold when its properties hold <w:b/> that is not switched off."""
    for props in run.getElementsByTagNameNS(W, "rPr"):
        for b in props.getElementsByTagNameNS(W, "b"):
            return b.getAttributeNS(W, "val") not in ("0", "false", "off")
    return False


def paragraphs(docx):
    """Every paragraph of the body as (text, bold text): the runs' texts joined, and only the bold runs' texts."""
    with zipfile.ZipFile(docx) as z:
        dom = minidom.parseString(z.read("word/document.xml"))
    out = []
    for p in dom.getElementsByTagNameNS(W, "p"):
        text, bold = [], []
        for run in p.getElementsByTagNameNS(W, "r"):
            t = "".join(n.firstChild.data if n.firstChild else "" for n in run.getElementsByTagNameNS(W, "t"))
            text.append(t)
            if is_bold(run):
                bold.append(t)
        out.append((words("".join(text)), "".join(bold).strip()))
    return out


def money(digits):
    """A typed amount ("10000000") as the documents print it ("10.000.000")."""
    return f"{int(digits):,}".replace(",", ".")


def check_texts(what, text, expected):
    """Each expected text (name → text) is in the document's text."""
    for name, value in expected.items():
        check(f"{what} holds the typed {name}", bool(value) and words(value) in text, (value, text[:300]))


def check_contract(split, clauses):
    docx, pdf = one(split, "01", "docx"), one(split, "01", "pdf")
    if not docx or not pdf:
        return
    paras = paragraphs(docx)
    sentence = [bold for text, bold in paras if text == clauses["sentence"]]
    check("the contract's Word file has the typed clause sentence as a paragraph of its own", len(sentence) == 1,
          [t for t, _ in paras if clauses["bold"] in t])
    check(f"in that paragraph only \"{clauses['bold']}\" is bold", sentence == [clauses["bold"]], sentence)
    heading = f"Điều {clauses['extraNumber']}. {clauses['extraTitle']}"
    texts = [t for t, _ in paras]
    check("the contract's Word file has the extra article's heading", heading in texts, texts[-40:])
    if heading in texts:
        at = texts.index(heading)
        check("the extra article's body follows its heading", clauses["extraBody"] in texts[at + 1:at + 3], texts[at:at + 3])
    text = pdf_words(pdf)
    check_texts("the contract's PDF", text, {
        "clause sentence": clauses["sentence"], "extra article's heading": heading, "extra article's body": clauses["extraBody"],
    })


def check_handover(split, typed, phased):
    pdf = one(split, "04", "pdf")
    if not pdf:
        return
    text = pdf_words(pdf)
    expected = {"closing sentence": typed["footer"]}
    if not phased:  # a phase's record prints the phase's own e-mail and links
        expected["e-mail"] = "- Bàn giao qua mail: " + typed["email"]
        expected["wording"] = "Bên bàn giao " + typed["verb"] + " "
        for link in typed["links"]:
            expected["link " + link["label"]] = f"- {link['label']}: {link['url']}"
    check_texts("the handover record's PDF", text, expected)


def check_payment(split, typed):
    pdf = one(split, "07", "pdf")
    if pdf:
        text = pdf_words(pdf)
        check_texts("the advance payment request's PDF", text, {
            "requester": "- Họ và tên người thanh toán: " + typed["requester"],
            "department": "- Bộ phận (hoặc địa chỉ): " + typed["department"],
            "funding source": "Nguồn kinh phí: " + typed["funding"],
            "previous advance": "1. Số tạm ứng kỳ trước chưa chi hết " + money(typed["previous"]),
            "current advance": "2. Số tạm ứng kỳ này: " + money(typed["current"]),
            "unit head": typed["unitHead"],
            "chief accountant": typed["chiefAccountant"],
            "payment accountant": typed["paymentAccountant"],
            "department head": typed["departmentHead"],
        })
        settlement = typed["settlement"]
        shown = {"requested payment": "II. Số tiền đề nghị thanh toán " + str(settlement["requested"])}
        if settlement["balance"] not in (None, "0"):
            row = "III. Số thừa tạm ứng đề nghị nộp trả lại " if settlement["surplus"] else "IV. Số thiếu đề nghị bổ sung "
            shown["balance"] = row + settlement["balance"]
        for name, value in shown.items():
            check(f"the advance payment request's {name} is the one the step showed ({settlement['line']})",
                  value in text, text[:600])
    pdf = one(split, "08", "pdf")
    if pdf:
        check_texts("the payment proposal's PDF", pdf_words(pdf), {
            "heading": typed["subjectOverride"],
            "recipient": "Kính trình: " + typed["recipient"],
            "department (in the lead-in)": typed["department"] + " kính trình",
            "content details": typed["contentDetails"],
            "funding source": "Nguồn: " + typed["funding"],
            "department head's title": typed["departmentHeadTitle"],
            "department head": typed["departmentHead"],
            "requester": typed["requester"],
        })


def after_fill(ctx):
    split = os.path.join(ctx.out, "tach")
    clauses, handover = ctx.findings.get("clauses"), ctx.findings.get("handover")
    check("the clause step reported what it typed", clauses is not None)
    check("the handover and payment step reported what it typed", handover is not None)
    if clauses:
        check_contract(split, clauses)
    if handover:
        check_handover(split, handover, ctx.type in PHASED)
        check_payment(split, handover)
