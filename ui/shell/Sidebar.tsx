import { useEffect, useMemo, useRef, useState } from "react";
import { FileText, Folder, PanelLeftClose, PanelLeftOpen, Search } from "lucide-react";
import { useActions, useStore } from "../store/react";
import { selectSidebarCounts, selectUpdateVersion, type SidebarCounts } from "../store/selectors";
import type { ActiveSection } from "../store/state";
import { filterNavGroups, filterRecentContracts, selectRecentContracts } from "./search";
import { navGroups, type NavItem } from "./sections";

/** The icon of a recent contract, made once: the list is drawn again on every key in a number or a subject. */
const folderIcon = <Folder size={15} className="mt-0.5 shrink-0 text-amber-500" />;

/** The badge of a navigation item: the open tabs of the editor, the sizes of the directory and the signature library. */
function navBadge(item: NavItem, counts: SidebarCounts): string | undefined {
  switch (item.id) {
    case "editor":
      return counts.openTabs > 0 ? `${counts.openTabs} mở` : item.badge;
    case "parties":
      return counts.parties > 0 ? String(counts.parties) : undefined;
    case "signatures":
      return counts.signatures > 0 ? String(counts.signatures) : undefined;
    default:
      return item.badge;
  }
}

export function Sidebar() {
  const actions = useActions();
  const activeSection = useStore((s) => s.activeSection);
  const appVersion = useStore((s) => s.appVersion);
  const update = useStore(selectUpdateVersion);
  const counts = useStore(selectSidebarCounts);
  const [collapsed, setCollapsed] = useState(false);
  const [query, setQuery] = useState("");
  const searchRef = useRef<HTMLInputElement>(null);

  // Ctrl+K (or the Windows/Command key with K) anywhere: open the sidebar and go to the search field.
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const onKey = (e: KeyboardEvent) => {
      if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === "k") {
        e.preventDefault();
        setCollapsed(false);
        clearTimeout(timer);
        timer = setTimeout(() => searchRef.current?.focus(), 20);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("keydown", onKey);
      clearTimeout(timer);
    };
  }, []);

  const groups = useMemo(() => filterNavGroups(navGroups, query), [query]);

  return (
    <aside
      data-testid="sidebar"
      className={`no-print flex h-full shrink-0 flex-col border-r border-slate-200 bg-white transition-[width] duration-200 dark:border-line-dark dark:bg-panel-dark ${
        collapsed ? "w-16" : "w-64"
      }`}
    >
      <div className={`flex h-14 shrink-0 items-center gap-2 border-b border-slate-200 px-3 dark:border-line-dark ${collapsed ? "flex-col justify-center py-2 h-auto" : ""}`}>
        <button
          type="button"
          aria-label={collapsed ? "Quenlar Studio — Tổng quan & Hồ sơ" : undefined}
          title={collapsed ? "Tổng quan & Hồ sơ" : undefined}
          onClick={() => actions.setActiveSection("dashboard")}
          className="flex min-w-0 flex-1 items-center gap-2.5 text-left"
        >
          <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-lg bg-blue-600 text-white shadow-sm">
            <FileText size={18} />
          </span>
          {!collapsed && (
            <span className="min-w-0">
              <span className="block truncate text-sm font-bold text-slate-900 dark:text-white">Quenlar Studio</span>
              <span className="block truncate text-[11px] text-slate-500 dark:text-slate-400">Bộ hồ sơ chuẩn NĐ 30</span>
            </span>
          )}
        </button>
        <button
          type="button"
          title={collapsed ? "Mở rộng thanh bên" : "Thu gọn thanh bên"}
          aria-label={collapsed ? "Mở rộng thanh bên" : "Thu gọn thanh bên"}
          onClick={() => setCollapsed((c) => !c)}
          className="rounded-md p-1.5 text-slate-500 hover:bg-slate-100 hover:text-slate-800 dark:text-slate-400 dark:hover:bg-hover-dark dark:hover:text-white"
        >
          {collapsed ? <PanelLeftOpen size={18} /> : <PanelLeftClose size={18} />}
        </button>
      </div>

      {!collapsed && (
        <div className="px-3 pt-3">
          <label className="flex items-center gap-2 rounded-lg border border-slate-200 bg-slate-50 px-2.5 py-1.5 focus-within:border-blue-500 dark:border-line-dark dark:bg-canvas-dark">
            <Search size={15} className="shrink-0 text-slate-400" />
            <input
              ref={searchRef}
              value={query}
              onChange={(e) => setQuery(e.target.value)}
              placeholder="Tìm nhanh... (Ctrl+K)"
              aria-label="Tìm nhanh"
              className="w-full min-w-0 border-0 bg-transparent text-sm text-slate-800 shadow-none outline-none placeholder:text-muted focus:shadow-none dark:text-slate-100 dark:placeholder:text-muted-dark"
            />
          </label>
        </div>
      )}

      <nav className="min-h-0 flex-1 overflow-y-auto px-2 py-3">
        {groups.map((group) => (
          <div key={group.heading} className="mb-3">
            {!collapsed && (
              <div className="px-2 pb-1 text-[11px] font-semibold uppercase tracking-wide text-muted dark:text-muted-dark">
                {group.heading}
              </div>
            )}
            {group.items.map((item) => (
              <NavButton
                key={item.id}
                item={item}
                badge={navBadge(item, counts)}
                collapsed={collapsed}
                active={activeSection === item.id}
                onSelect={actions.setActiveSection}
              />
            ))}
          </div>
        ))}

        {!collapsed && <RecentContracts query={query} />}
      </nav>

      {!collapsed && (
        <div className="shrink-0 border-t border-slate-200 px-4 py-3 text-xs dark:border-line-dark">
          <div className="flex items-center justify-between text-slate-600 dark:text-slate-300">
            <span>Tổng hồ sơ</span>
            <span data-testid="contract-count" className="font-semibold">{counts.contracts} bộ</span>
          </div>
          <div className="mt-1">
            {update ? (
              <button
                type="button"
                title={`Có phiên bản mới v${update} — bấm để cập nhật`}
                onClick={() => actions.setUpdateModalOpen(true)}
                className="inline-flex items-center gap-1.5 font-semibold text-emerald-600 hover:underline dark:text-emerald-400"
              >
                <span className="h-2 w-2 animate-pulse rounded-full bg-emerald-500" />v{update}
              </button>
            ) : (
              <span data-testid="app-version" className="text-muted dark:text-muted-dark">v{appVersion}</span>
            )}
          </div>
        </div>
      )}
    </aside>
  );
}

/**
 * The recent contracts that match the search. Read here and not by the sidebar, so typing a contract's number or
 * subject redraws this list alone.
 */
function RecentContracts({ query }: { query: string }) {
  const actions = useActions();
  const activeSection = useStore((s) => s.activeSection);
  const activeContractId = useStore((s) => s.activeContractId);
  const recentSix = useStore(selectRecentContracts);
  const recent = useMemo(() => filterRecentContracts(recentSix, query), [recentSix, query]);
  if (recent.length === 0) return null;
  return (
    <div className="mt-2">
      <div className="px-2 pb-1 text-[11px] font-semibold uppercase tracking-wide text-muted dark:text-muted-dark">
        Hồ sơ gần đây
      </div>
      {recent.map((c) => {
        const active = activeSection === "editor" && c.id === activeContractId;
        return (
          <button
            key={c.id}
            type="button"
            data-testid="recent-contract"
            onClick={() => actions.openContract(c.id)}
            className={`flex w-full items-start gap-2 rounded-md px-2 py-1.5 text-left ${
              active
                ? "bg-blue-50 text-blue-700 dark:bg-blue-500/15 dark:text-blue-300"
                : "text-slate-700 hover:bg-slate-100 dark:text-slate-300 dark:hover:bg-hover-dark"
            }`}
          >
            {folderIcon}
            <span className="min-w-0">
              <span className="block truncate text-[13px] font-medium">{c.contractNumber || "Chưa có số HĐ"}</span>
              <span className="block truncate text-[11px] text-slate-500 dark:text-slate-400">
                {c.subjectName || "Chưa đặt tên gói thầu"}
              </span>
            </span>
          </button>
        );
      })}
    </div>
  );
}

function NavButton(props: {
  item: NavItem;
  badge: string | undefined;
  collapsed: boolean;
  active: boolean;
  onSelect: (section: ActiveSection) => void;
}) {
  const { item, badge, collapsed, active, onSelect } = props;
  const Icon = item.icon;
  return (
    <button
      type="button"
      data-testid={`nav-${item.id}`}
      title={collapsed ? item.label : undefined}
      aria-label={collapsed ? item.label : undefined}
      aria-current={active ? "page" : undefined}
      onClick={() => onSelect(item.id)}
      className={`flex w-full items-center gap-2.5 rounded-md px-2 py-2 text-sm ${collapsed ? "justify-center" : ""} ${
        active
          ? "bg-blue-600 text-white shadow-sm"
          : "text-slate-700 hover:bg-slate-100 dark:text-slate-300 dark:hover:bg-hover-dark"
      }`}
    >
      <Icon size={18} className="shrink-0" />
      {!collapsed && <span className="min-w-0 flex-1 truncate text-left">{item.label}</span>}
      {!collapsed && badge && (
        <span
          className={`rounded-full px-1.5 py-0.5 text-[10px] font-semibold ${
            active ? "bg-white text-blue-700" : "bg-slate-100 text-slate-600 dark:bg-hover-dark dark:text-slate-300"
          }`}
        >
          {badge}
        </span>
      )}
    </button>
  );
}
