#!/usr/bin/env bash
# The program's figures beside their baselines, measured in one run, as a Markdown table on standard output (the
# benchmarks' own output goes to standard error):
#   start-up       the program's web-view layer and page to its first command | a bare WebKitGTK window to its
#                  first message (bench/startup.sh --bare)
#   document build our Word writer | the docx package alone, on the same contract sets (bench/docx.sh)
#   PDF            the warm office worker and its helper, as an export converts | LibreOffice alone (soffice --headless
#                  --convert-to pdf) on the same Word files of those sets (bench/office_worker.sh)
#   workspaces     200 and 1,000 contracts | one contract: time to the dashboard, opening a contract (its editor,
#                  then its preview's first sheet), the longest block of the page while typing with pauses and
#                  while saving, the save's size (chromium with a stand-in host, bench/workspace.sh); the same in
#                  the real program for 1,000 contracts, with the save command alone (bench/workspace-real.sh)
#   keystroke      a key in the editor to the frame that shows it in the preview, and its multiple of | a bare page
#                  whose one input is copied into a paragraph, in the same browser (bench/editor-keystroke.sh)
#   preview        the continuous view of a large contract (200 rows, 3 phases, 4 quotations) rendered from nothing
#                  to the end of its first frame | the same for a typical new contract (bench/preview.sh)
#   signature      the clean-up of a 4000 × 3000 JPEG in the clean-up worker, and the longest block of the page
#                  meanwhile | the same clean-up on the page alone (bench/signature-cleanup.sh)
#   bench/table.sh        (BUILD_DIR defaults to build; STARTUP_RUNS 9 and RUNS 5 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
typical=30 large=1000
[[ -x $build/e2e_host ]] || { echo "bench table: $build/e2e_host is missing; build first" >&2; exit 1; }
cmake --build "$build" --target bench_bare_webview bench_office_worker quenlar-office-worker >/dev/null

started=$(date -u '+%Y-%m-%d %H:%M UTC')
load=$(cut -d' ' -f1-3 /proc/loadavg)  # other work on the machine moves every figure; the table says how much
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Each benchmark's own lines go to standard error as they come; its "table" lines are kept.
keep() {
  "$@" | tee "$work/last" >&2
  grep $'^table\t' "$work/last" >>"$work/figures"
}

keep bench/startup.sh "${STARTUP_RUNS:-9}" --bare "$build/bench_bare_webview" --table
keep bench/docx.sh --table
keep bench/editor-keystroke.sh --table
keep bench/preview.sh --table
keep bench/signature-cleanup.sh --table
for rows in $typical $large; do
  bench/docx.sh --write "$rows" "$work/set-$rows"
  keep bench/office_worker.sh --table --name "$rows" "$work/set-$rows"/*.docx
done

keep bench/workspace.sh --table
keep bench/workspace-real.sh

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
echo "Medians, measured $started on $(nproc) of $(nproc --all) cores ($cpu;" \
  "Debian $(cat /etc/debian_version), WebKitGTK $(pkg-config --modversion webkit2gtk-4.1)," \
  "$(soffice --version 2>/dev/null | awk '{print $1, $2}' | head -1); load average $load at the start," \
  "$(cut -d' ' -f1-3 /proc/loadavg) at the end):"
echo
awk -F'\t' -v typical=$typical -v large=$large '
  { value[$2] = $3; runs[$2] = $4 }
  function ms(v) { return sprintf("%.0f ms", v) }
  function mb(v) { return sprintf("%.2f MB", v / 1e6) }
  function s(v) { return sprintf("%.2f s", v / 1000) }
  function runs_of(key) {
    return runs[key ".program"] == runs[key ".baseline"] ? runs[key ".program"] \
      : runs[key ".program"] " / " runs[key ".baseline"]
  }
  function show(v, fmt) { return fmt == "s" ? s(v) : fmt == "mb" ? mb(v) : ms(v) }
  function row(label, key, fmt) {
    if (!((key ".program") in value) || !((key ".baseline") in value)) { missing = missing " " key; return }
    printf "| %s | %s | %s | %s |\n", label,
      fmt == "ratio" ? ratio(value[key ".program"], value[key ".baseline"]) : show(value[key ".program"], fmt),
      show(value[key ".baseline"], fmt == "ratio" ? "ms" : fmt), runs_of(key)
  }
  function ratio(v, base) { return sprintf("%.0f ms (%.2f ×)", v, base > 0 ? v / base : 0) }
  END {
    print "| measure | Quenlar Studio | baseline | runs |"
    print "|---|---|---|---|"
    row("start-up, process start to the first message of the page (baseline: a bare WebKitGTK window)", \
      "startup", "ms")
    row("document build, " typical " item rows, 10 documents (baseline: `docx` package)", "docx." typical, "ms")
    row("document build, " large " item rows, 10 documents (baseline: `docx` package)", "docx." large, "ms")
    row("keystroke → preview frame, typical contract (baseline: a bare input copied into a paragraph)", \
      "keystroke.typical", "ratio")
    row("keystroke → preview frame, subject of a 200-row contract (baseline: the same bare page)", \
      "keystroke.subject200", "ratio")
    row("keystroke → preview frame, a unit price on the items step of a 200-row contract (baseline: the same bare page)", \
      "keystroke.price200", "ratio")
    row("large preview from nothing to its first frame, continuous view, 200 rows, 3 phases, 4 quotations (chromium, 2 cores; baseline: a typical new contract)", \
      "preview", "ms")
    row("signature clean-up of a 4000 × 3000 JPEG, in the worker (chromium, 2 cores; baseline: on the page alone)", \
      "signature", "ms")
    row("signature clean-up: longest block of the page meanwhile (chromium, 2 cores; baseline: on the page alone)", \
      "signatureblock", "ms")
    row("PDF of the " typical "-row set (warm workers; baseline: `soffice --convert-to pdf`)", "pdf." typical, "s")
    row("PDF of the " large "-row set (warm workers; baseline: `soffice --convert-to pdf`)", "pdf." large, "s")
    for (n = 200; n <= 1000; n += 800) {
      w = "workspace" n
      row(n " contracts: start to the dashboard (chromium; baseline: one contract)", w ".dashboard", "ms")
      row(n " contracts: opening a contract from the dashboard (chromium; baseline: one contract)", w ".open", "ms")
      row(n " contracts: opening a contract, until the first sheet of its preview shows (chromium; baseline: one contract)", w ".sheets", "ms")
      row(n " contracts: longest block of the page, typing with pauses (chromium; baseline: one contract)", w ".block", "ms")
      row(n " contracts: longest block of the page while saving (chromium; baseline: one contract)", w ".saveblock", "ms")
      row(n " contracts: size of the save (baseline: one contract)", w ".bytes", "mb")
    }
    row("1000 contracts, real program: from the start of the program to the dashboard (baseline: one contract)", "real.dashboard", "ms")
    row("1000 contracts, real program: opening a contract (baseline: one contract)", "real.open", "ms")
    row("1000 contracts, real program: opening a contract, until the first sheet of its preview shows (baseline: one contract)", "real.sheets", "ms")
    row("1000 contracts, real program: longest block of the page, first save and typing with pauses (timer lag; baseline: one contract)", "real.block", "ms")
    row("1000 contracts, real program: the save command alone holds the page (baseline: one contract)", "real.held", "ms")
    row("1000 contracts, real program: round trip of the save command (baseline: one contract)", "real.total", "ms")
    row("1000 contracts, real program: the same text saved in parts, longest block of the page (baseline: one contract)", "real.parts-block", "ms")
    row("1000 contracts, real program: the same text saved in parts, round trip (baseline: one contract)", "real.parts-total", "ms")
    row("1000 contracts, real program: a small command sent during the save in parts, answered after (baseline: one contract)", "real.parts-small", "ms")
    row("1000 contracts, real program: typing, from the last key to saved (baseline: one contract)", "real.saved", "ms")
    row("1000 contracts, real program: the stored text loaded in parts, round trip (baseline: one contract)", "real.load-total", "ms")
    row("1000 contracts, real program: the stored text loaded in parts, longest block of the page (baseline: one contract)", "real.load-block", "ms")
    row("1000 contracts, real program: the backup export in parts, longest block of the page (baseline: one contract)", "real.export-block", "ms")
    row("1000 contracts, real program: a backup read back for a restore in parts, round trip (baseline: one contract)", "real.restore-total", "ms")
    row("1000 contracts, real program: a backup read back for a restore in parts, longest block of the page (baseline: one contract)", "real.restore-block", "ms")
    if (missing != "") { print "bench table: no figures for" missing > "/dev/stderr"; exit 1 }
  }' "$work/figures"
