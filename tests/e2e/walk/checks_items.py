"""Checks on the items step's figures and where they land: the totals the screen showed are worked out again here
from the typed quantities and prices (VAT on top, the split, the competitive quotations' prices), and the exported
PDFs of the split set (ctx.out/tach, 0N_….pdf) must carry the group heading, the added item, the totals and the
amounts in words on the pages where the documents print them."""
import glob
import os
import re
import subprocess
from decimal import ROUND_CEILING, ROUND_FLOOR, Decimal

from driver import check

SPLIT_MATCHED = "✓ Tổng phân bổ đã khớp 100%"


def round_half_up(x):
    """To the whole đồng, halves up (towards +∞)."""
    return int((Decimal(str(x)) + Decimal("0.5")).to_integral_value(rounding=ROUND_FLOOR))


def money(n):
    """12345678 → "12.345.678"."""
    return f"{n:,}".replace(",", ".") if n >= 0 else "-" + money(-n)


def totals(rows, rate, prices=None):
    """Item amounts, group sums, subtotal, VAT and grand total of a table of {group} and {quantity, unitPrice} rows,
    with `prices` (one per item, in order) in place of the items' own where given."""
    amounts, sums, group, i = [], {}, None, 0
    for row in rows:
        if "group" in row:
            group = len(amounts)
            sums[group] = 0
            amounts.append(None)
            continue
        price = prices[i] if prices is not None else row["unitPrice"]
        i += 1
        amount = round_half_up(Decimal(str(row["quantity"])) * Decimal(str(price)))
        amounts.append(amount)
        if group is not None:
            sums[group] += amount
    subtotal = sum(a for a in amounts if a is not None)
    vat = round_half_up(Decimal(subtotal) * Decimal(rate) / 100) if rate > 0 else 0
    return {"amounts": amounts, "sums": sums, "subtotal": subtotal, "vat": vat, "total": subtotal + vat}


def suggested(price, percent):
    """A competitive price above `price`: raised by `percent` and rounded up to a step that grows with the price."""
    if price <= 0:
        return 0
    step = 500_000 if price >= 10_000_000 else 100_000 if price >= 1_000_000 else 1_000
    raised = Decimal(price) * (100 + percent) / 100
    out = int((raised / step).to_integral_value(rounding=ROUND_CEILING)) * step
    return out if out > price else price + step


def pdf_pages(path):
    out = subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True).stdout
    return [" ".join(page.split()) for page in out.split("\f")]


def pages_with(pages, needle):
    """1-based numbers of the pages whose text holds `needle` (white space compared loosely)."""
    needle = " ".join(needle.split())
    return [i + 1 for i, text in enumerate(pages) if needle in text]


def stem(words):
    """The words of an amount without their suffix ("… đồng y./." → "…"), as every document prints them."""
    return re.sub(r"\s*đồng y(\./\.)?$", "", words).strip()


def check_figures(a, quotes, quotes_issues):
    rate = a["vatRate"]
    rows = a["table"]
    t = totals(rows, rate)
    check("a group row is first, so every item is under a group", "group" in rows[0] and rows[0]["numeral"] == "I", rows[:1])
    items = [r for r in rows if "group" not in r]
    numbers, n = [], 0
    for r in rows:
        n = 0 if "group" in r else n + 1
        if "group" not in r:
            numbers.append(str(n))
    check("items are numbered 1, 2, 3… afresh under each group", [r["stt"] for r in items] == numbers,
          ([r["stt"] for r in items], numbers))
    shown = [r.get("amount") for r in rows]
    wanted = [money(x) if x is not None else None for x in t["amounts"]]
    check("every item's amount is quantity × unit price", [s for s in shown if s is not None] == [w for w in wanted if w is not None],
          (shown, wanted))
    sums = [(rows[at]["sum"], money(total) + " đ") for at, total in t["sums"].items()]
    check("each group's sum is the sum of its items", all(a == b for a, b in sums), sums)
    check("the step shows the subtotal before VAT", a["subtotal"] == money(t["subtotal"]) + " đồng", (a["subtotal"], t["subtotal"]))
    check(f"the step shows VAT at {rate}% on top", a["vat"] == money(t["vat"]) + " đồng", (a["vat"], t["vat"]))
    check("the step shows the grand total", a["total"] == money(t["total"]) + " đồng", (a["total"], t["total"]))
    check("the preview's contract reads the grand total in the step's words", a["words"] in a["previewWords"],
          (a["words"], a["previewWords"]))

    check("the step's figures raise no issue in the preview (value, split, quotations)", quotes_issues == [], quotes_issues)
    split = a["splits"]
    amounts = [r["amount"] for r in split["rows"]]
    check("the split's two sources add up to the grand total", len(amounts) == 2 and sum(amounts) == t["total"], amounts)
    check("the split's balance line says it matches", split["balance"] == SPLIT_MATCHED, split["balance"])

    prices = [r["unitPrice"] for r in items]
    raised = Decimal(str(a["quoteRaise"]))
    want = [[suggested(p, 5) for p in prices], [round_half_up(Decimal(p) * raised / 1000) * 1000 for p in prices]]
    check("two competitive quotations", len(quotes) == 2, len(quotes))
    quote_totals = []
    for i, (q, w) in enumerate(zip(quotes, want), 1):
        qt = totals(rows, rate, w)["total"]
        quote_totals.append(qt)
        check(f"quotation {i}: its prices are the ones given", q["prices"] == w, (q["prices"], w))
        check(f"quotation {i}: its total is worked out with the contract's VAT and shown above the contract's",
              q["total"] == f"{money(qt)} đ (+{money(qt - t['total'])} đ)" and q["tone"] == "above", (q["total"], qt))
    return t, quote_totals


def check_pdfs(ctx, a, quotes, t, quote_totals):
    split = os.path.join(ctx.out, "tach")
    pdfs = {os.path.basename(p): p for p in glob.glob(os.path.join(split, "**", "*.pdf"), recursive=True)}

    def doc(prefix):
        found = sorted(p for name, p in pdfs.items() if name.startswith(prefix))
        check(f"the set holds {prefix}….pdf", len(found) >= 1, sorted(pdfs))
        return [pdf_pages(p) for p in found]

    group = a["table"][0]["group"]
    added = [r for r in a["table"] if "group" not in r][-1]["title"]
    total, words = money(t["total"]), a["words"]

    contract = doc("01_")
    if contract:
        pages = contract[0]
        at = {what: pages_with(pages, text) for what, text in
              [("group", group), ("item", added), ("subtotal", money(t["subtotal"])), ("total", total),
               ("words", f"(Bằng chữ: {words})"), ("value", f"Giá trị hợp đồng: {total} đồng")]}
        check("contract: the group heading, the added item, the totals and the words are printed", all(at.values()), at)
        if all(at.values()):
            table = at["group"][0]
            # The same figures may also be printed before the table (the split, an earlier article), so each is
            # looked for from the page where the one before it was found.
            item = next((p for p in at["item"] if p >= table), None)
            subtotal = next((p for p in at["subtotal"] if item and p >= item), None)
            words_at = next((p for p in at["words"] if subtotal and p >= subtotal), None)
            check("contract: the table runs from its group heading to its totals, the words right under it",
                  None not in (item, subtotal, words_at) and words_at <= table + 1, at)
            check("contract: Article 5 states the value after the table", at["value"][-1] >= at["words"][0], at)
        text = " ".join(pages)
        missing = [p for p in a["previewWords"] if f"Bằng chữ: {p}" not in text]
        check("contract: every amount in words the preview shows (total, value, split) is printed",
              len(a["previewWords"]) >= 4 and not missing, missing or a["previewWords"])
        for row in a["splits"]["rows"]:
            check(f"contract: the split source of {money(row['amount'])} đồng is printed",
                  bool(pages_with(pages, f"số tiền: {money(row['amount'])} đồng")), row)
        extras = a.get("extras", {})
        if "schedule" in extras:
            check("contract: the typed schedule row is in the schedule table",
                  all(pages_with(pages, v) for v in extras["schedule"].values()), extras["schedule"])

    main = doc("05_")
    if main:
        pages = main[0]
        at = {what: pages_with(pages, text) for what, text in
              [("group", group), ("item", added), ("total", total), ("words", f"Bằng chữ: {stem(words)} đồng y")]}
        check("main quotation: group heading, added item, total and words on its pages", all(at.values()), at)
        if all(at.values()):
            check("main quotation: the total and its words follow the table on the same or the next page",
                  at["group"][0] <= at["item"][0] <= at["total"][-1] <= at["words"][-1] <= at["group"][0] + 1, at)

    competitive = doc("06_")
    check("one PDF per competitive quotation", len(competitive) == 2, sorted(n for n in pdfs if n.startswith("06_")))
    for i, (pages, q, qt) in enumerate(zip(competitive, quotes, quote_totals), 1):
        text = " ".join(pages)
        check(f"quotation {i}: its vendor, the group heading and its own total are printed",
              q["vendor"].upper() in text and group in text and f"Tổng chi phí: {money(qt)} đồng" in text, (q["vendor"], qt))
    quote_words = ctx.findings.get("quoteWords") or []
    check("the preview shows one sheet per competitive quotation, each with amounts in words",
          len(quote_words) == len(quotes) and all(quote_words), quote_words)
    for i, (pages, phrases) in enumerate(zip(competitive, quote_words), 1):
        text = " ".join(pages)
        check(f"quotation {i}: the amounts in words its preview shows are printed in its own PDF",
              all(f"Bằng chữ: {p}" in text for p in phrases), phrases)

    # The payment proposal states the total in figures only.
    for prefix, what, worded in [("02_", "acceptance", True), ("03_", "liquidation", True),
                                 ("07_", "advance request", True), ("08_", "proposal", False)]:
        for pages in doc(prefix):
            text = " ".join(pages)
            check(f"{what}: the grand total{' and its words are' if worded else ' is'} printed",
                  total in text and (not worded or stem(words) in text), (total, stem(words)))

    extras = a.get("extras", {})
    if "phase" in extras:
        handovers = doc("04_")
        text = " ".join(" ".join(p) for p in handovers)
        check("handover: the added phase has its record", extras["phase"]["title"] in text, extras["phase"])
    if "scene" in extras:
        annex = doc("09_")
        text = " ".join(" ".join(p) for p in annex)
        check("script annex: the added scene is printed", all(v in text for v in extras["scene"].values()), extras["scene"])


def after_fill(ctx):
    a = ctx.findings.get("amounts")
    quotes = ctx.findings.get("quotes")
    check("the items step reported its figures", bool(a) and bool(quotes), sorted(ctx.findings))
    if not a or not quotes:
        return
    t, quote_totals = check_figures(a, quotes, ctx.findings.get("itemIssues"))
    check_pdfs(ctx, a, quotes, t, quote_totals)
