import { FileText, House, Plus, X } from "lucide-react";
import { useActions, useStore } from "../store/react";
import { createSelector, shallowListEqual } from "../store/selectors";

// The strip is drawn again on every key in a contract's number or subject; its icons, made once, are left alone.
const houseIcon = <House size={14} />;
const tabIcon = <FileText size={14} className="shrink-0" />;
const closeIcon = <X size={13} />;
const plusIcon = <Plus size={16} />;

const tabBase = "flex h-9 shrink-0 items-center gap-1.5 rounded-t-lg border border-b-0 text-[13px]";
const tabActive = "border-slate-200 bg-canvas font-semibold text-blue-700 dark:border-line-dark dark:bg-canvas-dark dark:text-blue-300";
const tabIdle = "border-transparent text-slate-600 hover:bg-slate-100 dark:text-slate-400 dark:hover:bg-hover-dark";

interface TabRow {
  contractId: string;
  contractNumber: string;
  subjectName: string;
}

/** The open tabs whose contract still exists, with what the strip shows of each. */
const selectTabRows = createSelector(
  [(s) => s.openTabs, (s) => s.workspace.contracts],
  (tabs, contracts): TabRow[] => {
    const byId = new Map(contracts.map((c) => [c.id, c]));
    return tabs.flatMap((tab) => {
      const contract = byId.get(tab.contractId);
      return contract
        ? [{ contractId: contract.id, contractNumber: contract.contractNumber ?? "", subjectName: contract.subjectName ?? "" }]
        : [];
    });
  },
  shallowListEqual,
);

export function ContractTabStrip() {
  const actions = useActions();
  const anyOpen = useStore((s) => s.openTabs.length > 0);
  const rows = useStore(selectTabRows);
  const activeSection = useStore((s) => s.activeSection);
  const activeContractId = useStore((s) => s.activeContractId);
  if (!anyOpen) return null;

  return (
    <div
      data-testid="tab-strip"
      className="no-print no-scrollbar flex shrink-0 items-end gap-1 overflow-x-auto border-b border-slate-200 bg-white px-3 pt-1.5 dark:border-line-dark dark:bg-panel-dark"
    >
      <button
        type="button"
        onClick={() => actions.setActiveSection("dashboard")}
        aria-current={activeSection === "dashboard" ? "page" : undefined}
        className={`${tabBase} px-3 ${activeSection === "dashboard" ? tabActive : tabIdle}`}
      >
        {houseIcon}
        Tổng quan
      </button>

      {rows.map((row) => {
        const title = row.contractNumber.trim() || "Hợp đồng mới";
        const active = activeSection === "editor" && row.contractId === activeContractId;
        return (
          // The tab and its close button are two buttons side by side, so the keyboard reaches both.
          <div
            key={row.contractId}
            data-testid="contract-tab"
            title={row.subjectName || title}
            onMouseDown={(e) => {
              if (e.button === 1) {
                e.preventDefault();
                actions.closeContractTab(row.contractId);
              }
            }}
            className={`${tabBase} max-w-[230px] pr-1 ${active ? tabActive : tabIdle}`}
          >
            <button
              type="button"
              onClick={() => actions.openContract(row.contractId)}
              aria-current={active ? "page" : undefined}
              className="flex h-full min-w-0 items-center gap-1.5 rounded-tl-lg pl-3"
            >
              {tabIcon}
              <span className="min-w-0 truncate">{title}</span>
            </button>
            <button
              type="button"
              title="Đóng tab"
              aria-label="Đóng tab"
              onClick={() => actions.closeContractTab(row.contractId)}
              className="ml-0.5 shrink-0 rounded p-0.5 text-slate-400 hover:bg-slate-200 hover:text-slate-700 dark:hover:bg-line-dark dark:hover:text-white"
            >
              {closeIcon}
            </button>
          </div>
        );
      })}

      <button
        type="button"
        title="Tạo thêm bộ hợp đồng mới"
        onClick={() => actions.createContract("design")}
        className="mb-1 flex h-7 w-7 shrink-0 items-center justify-center rounded-md text-slate-500 hover:bg-slate-100 hover:text-blue-600 dark:hover:bg-hover-dark"
      >
        {plusIcon}
      </button>
    </div>
  );
}
