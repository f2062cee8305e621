"""Close and start again: after the fill phase (and the checks before this one), the program is started again on
the same data folder; the page opens the set from the dashboard and reports what steps 1 to 3, the signature
switch, the issue banner and the amount in words show. They must equal what the fill phase saw, and the stored
workspace must be the same as the page had saved it before the close, after the close and after the reopen (every
step's input, the other helpers' included)."""
import json
import os

from driver import check

# What the reopened page shows, compared with what the fill phase saw under the same names.
SHOWN = ["general", "legal", "parties", "party-names", "signature-switch", "issues", "amount"]


def stored_workspace(ctx):
    with open(ctx.workspace_file(), encoding="utf-8") as f:
        return json.load(f)


def the_set(workspace, number):
    found = [c for c in workspace.get("contracts", []) if c.get("contractNumber") == number]
    return found[0] if len(found) == 1 else None


def differences(before, after, path=""):
    """The paths where two JSON values differ (at most a few, for the message)."""
    if type(before) is not type(after):
        return [path or "/"]
    if isinstance(before, dict):
        keys = sorted(set(before) | set(after))
        return [d for k in keys for d in differences(before.get(k), after.get(k), f"{path}/{k}")]
    if isinstance(before, list):
        if len(before) != len(after):
            return [f"{path} (length {len(before)} → {len(after)})"]
        return [d for i, (b, a) in enumerate(zip(before, after)) for d in differences(b, a, f"{path}/{i}")]
    return [] if before == after else [path]


def check_as_typed(ctx):
    """What steps 1 to 3 show at the end of the fill is what was typed and picked in them."""
    typed = ctx.findings.get("typed", {})
    shown = ctx.findings.get("general", {})
    off = {label: (value, shown.get(label)) for label, value in typed.get("general", {}).items() if shown.get(label) != value}
    check("step 1 shows every field as typed", typed.get("general") and not off, off)
    parties = ctx.findings.get("typed-parties", {})
    seen = ctx.findings.get("parties", {})
    off = {f"{side}: {label}": (value, seen.get(side, {}).get(label))
           for side in ("a", "b") for label, value in parties.get(side, {}).items() if seen.get(side, {}).get(label) != value}
    check("step 3 shows both parties as typed or picked", parties and not off, off)
    decision = ctx.findings.get("typed-decision")
    if decision:  # the types whose bidding bases are on
        shown = {k: ctx.findings.get("legal", {}).get(k) for k in decision}
        check("step 2 shows the award decision and the negotiation date as typed", shown == decision, shown)
    bases = ctx.findings.get("legal", {}).get("bases", [])
    check("step 2 shows the typed basis last, switched on",
          bases and bases[-1] == {"text": ctx.findings.get("typed-basis"), "on": True}, bases[-1:])


def after_fill(ctx):
    check_as_typed(ctx)
    number = ctx.findings.get("typed", {}).get("number")
    before = stored_workspace(ctx)
    stored = the_set(before, number)
    check("the workspace file holds the set once, under its typed number", stored is not None, number)
    if stored is None:
        return
    check("the stored set is of the walk's type", stored.get("contractType") == ctx.type, stored.get("contractType"))
    kept = json.loads(ctx.findings.get("workspace-before-close", "null"))
    changed = differences(kept, before)
    check("closing the program kept the workspace as the page had saved it before the close", not changed, changed[:8])

    seen = ctx.run_phase("check")
    if "done" not in seen:
        return
    check("the dashboard lists the one set after the restart", seen.get("listed") == 1, seen.get("listed"))
    for name in SHOWN:
        same = seen.get(name) == ctx.findings.get(name)
        check(f"after the restart the page shows the same {name}", same and name in seen,
              {"fill": ctx.findings.get(name), "reopened": seen.get(name)})
    after = stored_workspace(ctx)
    changed = differences(before, after)
    check("opening and reading the set changed nothing in the stored workspace", not changed, changed[:8])
