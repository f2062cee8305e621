import { useEffect, useRef } from "react";
import { Check, ChevronRight, Download, FileText, House, LoaderCircle, Moon, Plus, Sun } from "lucide-react";
import { useActions, useStore } from "../store/react";
import { selectActiveContractNumber, selectUpdateVersion } from "../store/selectors";
import { sectionTitles } from "./sections";

export function TopBar() {
  const actions = useActions();
  const activeSection = useStore((s) => s.activeSection);
  const contractNumber = useStore(selectActiveContractNumber);
  const wordAvailable = useStore((s) => s.wordAvailable);
  const update = useStore(selectUpdateVersion);
  const dark = useStore((s) => s.workspace.theme === "dark");

  return (
    <header
      data-testid="topbar"
      className="no-print flex h-14 shrink-0 items-center gap-3 border-b border-slate-200 bg-white px-4 dark:border-line-dark dark:bg-panel-dark"
    >
      <nav className="flex min-w-0 flex-1 items-center gap-1.5 overflow-hidden text-sm">
        {activeSection !== "dashboard" && (
          <>
            <button
              type="button"
              data-testid="crumb-home"
              onClick={() => actions.setActiveSection("dashboard")}
              className="flex shrink-0 items-center gap-1.5 whitespace-nowrap rounded-md px-1.5 py-1 text-slate-500 hover:bg-slate-100 hover:text-slate-800 dark:text-slate-400 dark:hover:bg-hover-dark dark:hover:text-white"
            >
              <House size={15} />
              <span className="hidden sm:inline">Tổng quan</span>
            </button>
            <ChevronRight size={14} className="shrink-0 text-slate-400" />
          </>
        )}
        {/* The page's heading on every page but the dashboard, which has its own. */}
        <PageTitle heading={activeSection !== "dashboard"}>{sectionTitles[activeSection]}</PageTitle>
        {activeSection === "editor" && contractNumber !== null && (
          <span data-testid="crumb-contract" className="hidden min-w-0 items-center gap-1.5 md:flex">
            <ChevronRight size={14} className="shrink-0 text-slate-400" />
            <span className="truncate whitespace-nowrap text-slate-600 dark:text-slate-300">{contractNumber || "Hợp đồng mới"}</span>
          </span>
        )}
      </nav>

      <span
        data-testid="word-badge"
        title={
          wordAvailable
            ? "Đã phát hiện Microsoft Word — hỗ trợ chuyển thẳng sang PDF chuẩn từng trang"
            : "Xuất tệp Word chuẩn trực tiếp & in/xuất PDF ngay trong ứng dụng"
        }
        className={`flex shrink-0 items-center gap-1.5 rounded-full px-2.5 py-1 text-xs font-medium ${
          wordAvailable
            ? "bg-emerald-50 text-emerald-700 dark:bg-emerald-500/15 dark:text-emerald-300"
            : "bg-slate-100 text-slate-600 dark:bg-hover-dark dark:text-slate-300"
        }`}
      >
        <FileText size={14} />
        <span className="hidden lg:inline">{wordAvailable ? "Word + PDF chuẩn sẵn sàng" : "Xuất Word & In A4 sẵn sàng"}</span>
      </span>

      <SaveState />

      {update && (
        <button
          type="button"
          title={`Có phiên bản mới v${update} — bấm để xem và cập nhật ngay`}
          onClick={() => actions.setUpdateModalOpen(true)}
          className="flex shrink-0 items-center gap-1.5 rounded-lg bg-emerald-600 px-2.5 py-1.5 text-xs font-semibold text-white hover:bg-emerald-700"
        >
          <Download size={14} />
          Có bản mới v{update}
        </button>
      )}

      <button
        type="button"
        data-testid="new-contract"
        onClick={() => actions.createContract("design")}
        className="flex shrink-0 items-center gap-1.5 whitespace-nowrap rounded-lg bg-blue-600 px-3 py-1.5 text-sm font-semibold text-white shadow-sm hover:bg-blue-700"
      >
        <Plus size={16} />
        Tạo bộ hợp đồng mới
      </button>

      <button
        type="button"
        data-testid="theme-switch"
        title={dark ? "Chuyển sang giao diện Sáng" : "Chuyển sang giao diện Tối"}
        onClick={actions.toggleTheme}
        className="shrink-0 rounded-lg p-2 text-slate-500 hover:bg-slate-100 hover:text-slate-800 dark:text-slate-400 dark:hover:bg-hover-dark dark:hover:text-white"
      >
        {dark ? <Sun size={18} /> : <Moon size={18} />}
      </button>
    </header>
  );
}

/** The autosave state; on its own so that a change of it redraws only this badge. */
function SaveState() {
  const savingState = useStore((s) => s.savingState);
  const saveError = useStore((s) => s.saveError);
  return (
    <span data-testid="save-state" className="flex min-w-0 shrink items-center gap-1.5 whitespace-nowrap text-xs">
      {savingState === "saving" && (
        <>
          <SavingSpinner />
          <span className="text-slate-500 dark:text-slate-400">Đang lưu...</span>
        </>
      )}
      {savingState === "error" && (
        <span className="flex min-w-0 items-center gap-1 font-medium text-red-600 dark:text-red-400" title={saveError ?? undefined}>
          <span className="shrink-0">Lỗi lưu tự động</span>
          {saveError && (
            <span data-testid="save-error" className="max-w-[18rem] truncate font-normal">
              : {saveError}
            </span>
          )}
        </span>
      )}
      {savingState === "saved" && (
        <>
          <Check size={14} className="text-emerald-500" />
          <span className="hidden text-slate-500 sm:inline dark:text-slate-400">Đã lưu tự động</span>
        </>
      )}
    </span>
  );
}

function PageTitle({ heading, children }: { heading: boolean; children: string }) {
  const className = "min-w-0 truncate whitespace-nowrap text-sm font-semibold text-slate-900 dark:text-white";
  return heading ? (
    <h1 data-testid="crumb-title" className={className}>
      {children}
    </h1>
  ) : (
    <span data-testid="crumb-title" className={className}>
      {children}
    </span>
  );
}

/** Steps of one turn of the saving loader, and the time between two steps (one turn a second). */
const spinnerSteps = 12;
const spinnerStepMs = 1000 / spinnerSteps;

/**
 * The loader beside "Đang lưu...", turned a twelfth of a turn at a time by a timer rather than by a running
 * animation. The notice stays up while the clerk types, and a running animation would keep the page drawing every
 * frame: each key's text would then wait for the next frame to come round instead of being drawn at once. A step
 * only moves the loader's own layer (no layout, no paint of the page).
 */
function SavingSpinner() {
  const ref = useRef<HTMLSpanElement>(null);
  useEffect(() => {
    let step = 0;
    const timer = setInterval(() => {
      step = (step + 1) % spinnerSteps;
      if (ref.current) ref.current.style.transform = `rotate(${(step * 360) / spinnerSteps}deg)`;
    }, spinnerStepMs);
    return () => clearInterval(timer);
  }, []);
  return (
    <span ref={ref} data-testid="saving-spinner" className="inline-flex will-change-transform">
      <LoaderCircle size={14} className="text-blue-500" />
    </span>
  );
}
