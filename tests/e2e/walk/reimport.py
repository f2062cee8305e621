"""The exported split folder imported back: the program started again on a fresh data folder, its directory page's
import from a folder of Word files given the split folder of the fill phase; the set's two parties must then be in
the directory (the client as a profile, the contractor as an entry)."""
import glob
import os
import re

import driver
from checks_export import pdf_pages, words
from driver import check


def contract_text(ctx):
    pdfs = glob.glob(os.path.join(ctx.out, "tach", "**", "01_*.pdf"), recursive=True)
    if not pdfs:
        return ""
    return " ".join(pdf_pages(pdfs[0]))


def named_in_contract(text, label, names):
    """The names of the list that the contract gives after this label, whole (the next line's label follows)."""
    return [n for n in names if re.search(re.escape(f"{label} {words(n)}") + r" Địa chỉ:", text)]


def after_fill(ctx):
    fresh = os.path.join(ctx.tmp, "reimport")
    os.makedirs(fresh)
    env = dict(ctx.env)
    env.update({k: v for k, v in driver.private_env(fresh).items() if k.startswith("XDG_")})
    found = ctx.run_phase("reimport", env=env)
    toast = found.get("import-toast", "")
    directory = found.get("directory") or {}
    party_a, party_b = directory.get("partyA", []), directory.get("partyB", [])
    files = len(glob.glob(os.path.join(ctx.out, "tach", "**", "*.docx"), recursive=True))
    check("the import read every exported Word file", toast.startswith(f"Đã quét {files} file Word"), (toast, files))
    # A party picked from the directory may be there before the import: what the import added must match its count.
    added = [n for n in party_b if n not in directory.get("partyBBefore", [])]
    said = re.search(r"thêm (\d+) công ty", toast)
    check("the directory grew by the entries the notification counts", said is not None and int(said[1]) == len(added),
          (toast, added))
    # The two parties as the fill phase typed or picked them (when it says), and as the contract names them.
    typed = ctx.findings.get("party-names") or {}
    for side, listed in (("a", party_a), ("b", party_b)):
        if typed.get(side):
            check(f"the directory holds party {side.upper()} \"{typed[side]}\" as the fill phase showed it",
                  typed[side] in listed, directory)
    text = contract_text(ctx)
    check("the contract's PDF is there to name the parties", text != "")
    check("the client the contract names is a profile of the fresh folder",
          named_in_contract(text, "Tên Chủ đầu tư:", party_a) != [], (party_a, text[:600]))
    check("the contractor the contract names is in the directory",
          named_in_contract(text, "Tên nhà thầu:", party_b) != [], (party_b, text[:600]))
