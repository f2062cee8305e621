import { FileText, House, Plus, X } from "lucide-react";
import { useAppStore } from "../store/StoreProvider";

const tabBase = "flex h-9 shrink-0 items-center gap-1.5 rounded-t-lg border border-b-0 px-3 text-[13px]";
const tabActive = "border-slate-200 bg-[#F3F4F6] font-semibold text-blue-700 dark:border-[#2a2d35] dark:bg-[#111317] dark:text-blue-300";
const tabIdle =
  "border-transparent text-slate-600 hover:bg-slate-100 dark:text-slate-400 dark:hover:bg-[#23262d]";

export function ContractTabStrip() {
  const store = useAppStore();
  const { openTabs, workspace, activeSection, activeContractId } = store;
  if (openTabs.length === 0) return null;

  const tabs = openTabs.flatMap((tab) => {
    const contract = workspace.contracts.find((c) => c.id === tab.contractId);
    return contract ? [{ tab, contract }] : [];
  });

  return (
    <div
      data-testid="tab-strip"
      className="no-print no-scrollbar flex shrink-0 items-end gap-1 overflow-x-auto border-b border-slate-200 bg-white px-3 pt-1.5 dark:border-[#2a2d35] dark:bg-[#181a1f]"
    >
      <button
        type="button"
        onClick={() => store.setActiveSection("dashboard")}
        className={`${tabBase} ${activeSection === "dashboard" ? tabActive : tabIdle}`}
      >
        <House size={14} />
        Tổng quan
      </button>

      {tabs.map(({ tab, contract }) => {
        const title = contract.contractNumber.trim() || "Hợp đồng mới";
        const active = activeSection === "editor" && contract.id === activeContractId;
        return (
          <div
            key={tab.contractId}
            data-testid="contract-tab"
            title={contract.subjectName || title}
            onClick={() => store.openContract(contract.id)}
            onMouseDown={(e) => {
              if (e.button === 1) {
                e.preventDefault();
                store.closeContractTab(contract.id);
              }
            }}
            className={`${tabBase} max-w-[230px] cursor-pointer ${active ? tabActive : tabIdle}`}
          >
            <FileText size={14} className="shrink-0" />
            <span className="min-w-0 truncate">{title}</span>
            <button
              type="button"
              title="Đóng tab"
              onClick={(e) => {
                e.stopPropagation();
                store.closeContractTab(contract.id);
              }}
              className="ml-0.5 shrink-0 rounded p-0.5 text-slate-400 hover:bg-slate-200 hover:text-slate-700 dark:hover:bg-[#2a2d35] dark:hover:text-white"
            >
              <X size={13} />
            </button>
          </div>
        );
      })}

      <button
        type="button"
        title="Tạo thêm bộ hợp đồng mới"
        onClick={() => store.createContract("design")}
        className="mb-1 flex h-7 w-7 shrink-0 items-center justify-center rounded-md text-slate-500 hover:bg-slate-100 hover:text-blue-600 dark:hover:bg-[#23262d]"
      >
        <Plus size={16} />
      </button>
    </div>
  );
}
