// The settings page: document format and margins, export defaults, local storage with backup and restore, the
// update address and check, and the program's version. Every change goes straight to the store, whose autosave
// writes it; the page keeps nothing but the data folder's text.
import { useEffect, useRef, useState, type ButtonHTMLAttributes, type ReactNode } from "react";
import {
  Cloud,
  Download,
  FileCheck,
  FolderOpen,
  HardDrive,
  Info,
  LoaderCircle,
  RefreshCw,
  Settings2,
  Upload,
} from "lucide-react";
import {
  exportDefaults,
  marginEntryChange,
  marginPresetChange,
  marginPresets,
  presetInForce,
  type MarginField,
  type NamedMarginPreset,
} from "../../calc/settings";
import { isUpdateFound } from "../../calc/update";
import { errorText, getDataDir, openPathInExplorer, type Host } from "../../host";
import { useHost } from "../../host/context";
import { pageLayout, type AppSettings } from "../../model";
import type { AppActions } from "../../store/appStore";
import { useActions, useStore } from "../../store/react";
import { exportBackup, restoreBackupFromHost, restoreBackupText } from "./backup";

const fieldClass =
  "w-full rounded-md border border-slate-300 bg-white px-2.5 py-1.5 text-sm text-slate-900 dark:border-line-dark dark:bg-panel-dark dark:text-ink-dark";
const labelClass = "mb-1 block text-xs font-medium text-slate-600 dark:text-slate-300";
const checkRowClass = "flex cursor-pointer items-start gap-2 text-sm text-slate-700 dark:text-slate-200";

const presetCards: { preset: NamedMarginPreset; title: string; line: string }[] = [
  {
    preset: "nd30_2020",
    title: "Chuẩn Nghị định 30/2020/NĐ-CP (Khuyên dùng)",
    line: "Khổ A4 · Trên 20mm · Dưới 20mm · Trái 30mm · Phải 15mm",
  },
  { preset: "legacy_template", title: "Theo đúng lề mẫu hợp đồng cũ", line: "Khổ A4 · Trên 20mm · Dưới 15mm · Trái 25mm · Phải 18mm" },
];

const marginFields: { field: MarginField; label: string }[] = [
  { field: "marginTopMm", label: "Lề trên (mm)" },
  { field: "marginBottomMm", label: "Lề dưới (mm)" },
  { field: "marginLeftMm", label: "Lề trái (mm)" },
  { field: "marginRightMm", label: "Lề phải (mm)" },
];

const fontSizes: [number, string][] = [
  [13, "13 pt (Gọn trang)"],
  [13.5, "13.5 pt (Cân đối)"],
  [14, "14 pt (Rõ chữ chuẩn)"],
];
const lineSpacings: [number, string][] = [
  [1.15, "1.15 (Tiết kiệm trang)"],
  [1.2, "1.20 (Chuẩn NĐ 30)"],
  [1.3, "1.30 (Thoáng mắt)"],
];
/** A size or a spacing as its choice names it, for a value the documents print with that is none of the choices. */
const fontSizeText = (pt: number) => `${pt} pt`;
function lineSpacingText(lines: number): string {
  const fixed = lines.toFixed(2);
  return Number(fixed) === lines ? fixed : String(lines);
}

/** The choices, with the value the documents print with among them in its order when it is none of them. */
function withPrinted(options: [number, string][], printed: number, text: (value: number) => string): [number, string][] {
  if (options.some(([value]) => value === printed)) return options;
  return [...options, [printed, text(printed)] as [number, string]].sort(([a], [b]) => a - b);
}

const exportModes: [AppSettings["defaultExportMode"], string][] = [
  ["split", "Xuất tách từng tệp riêng trong 1 thư mục (Khuyên dùng)"],
  ["merged", "Xuất gộp thành 1 tệp chung (có ngắt trang)"],
];
const exportFormats: [AppSettings["defaultExportFormat"], string][] = [
  ["docx", "Chỉ xuất Word (.docx)"],
  ["both", "Xuất cả Word (.docx) và PDF (.pdf)"],
  ["pdf", "Chỉ xuất PDF (.pdf)"],
];

export function SettingsPage() {
  const settings = useStore((s) => s.workspace.settings);
  const actions = useActions();
  const host = useHost();

  return (
    <div data-testid="page-settings" className="mx-auto w-full max-w-3xl space-y-5 p-4 sm:p-6">
      <FormatCard settings={settings} actions={actions} />
      <ExportDefaultsCard settings={settings} actions={actions} />
      <StorageCard host={host} actions={actions} />
      <UpdateCard settings={settings} actions={actions} />
      <AboutCard />
    </div>
  );
}

function Card({ icon, title, aside, children, testId }: { icon: ReactNode; title: ReactNode; aside?: ReactNode; children: ReactNode; testId: string }) {
  return (
    <section data-testid={testId} className="rounded-xl border border-slate-200 bg-white p-4 shadow-sm sm:p-5 dark:border-line-dark dark:bg-panel-dark">
      <div className="mb-4 flex items-start gap-2.5">
        <span className="mt-0.5 text-blue-600 dark:text-blue-400">{icon}</span>
        <div className="min-w-0 flex-1">{title}</div>
        {aside}
      </div>
      {children}
    </section>
  );
}

const buttonTones = {
  primary: "rounded-lg bg-blue-600 px-4 py-2 text-sm text-white hover:bg-blue-700",
  green: "rounded-lg bg-emerald-600 px-4 py-2 text-sm text-white hover:bg-emerald-700",
  outline:
    "rounded-lg border border-slate-300 px-4 py-2 text-sm text-slate-700 hover:bg-slate-50 dark:border-line-dark dark:text-slate-200 dark:hover:bg-hover-dark",
  small:
    "shrink-0 rounded-md border border-slate-300 px-2.5 py-1 text-xs text-slate-700 hover:bg-slate-50 dark:border-line-dark dark:text-slate-200 dark:hover:bg-hover-dark",
};

function ActionButton({ tone, icon, children, ...rest }: ButtonHTMLAttributes<HTMLButtonElement> & { tone: keyof typeof buttonTones; icon: ReactNode }) {
  return (
    <button
      type="button"
      {...rest}
      className={`flex items-center gap-2 font-semibold disabled:cursor-not-allowed disabled:opacity-70 ${buttonTones[tone]}`}
    >
      {icon}
      {children}
    </button>
  );
}

const heading = (text: string) => <h2 className="text-sm font-semibold text-slate-900 dark:text-ink-dark">{text}</h2>;

function Choice<T extends string | number>({
  label,
  value,
  options,
  onChange,
  read,
}: {
  label: string;
  value: T;
  options: [T, string][];
  onChange: (value: T) => void;
  read: (text: string) => T;
}) {
  return (
    <label className="block">
      <span className={labelClass}>{label}</span>
      <select className={fieldClass} value={String(value)} onChange={(e) => onChange(read(e.target.value))}>
        {options.map(([v, text]) => (
          <option key={String(v)} value={String(v)}>
            {text}
          </option>
        ))}
      </select>
    </label>
  );
}

function Check({ checked, onChange, children, testId }: { checked: boolean; onChange: (checked: boolean) => void; children: ReactNode; testId: string }) {
  return (
    <label className={checkRowClass}>
      <input
        type="checkbox"
        data-testid={testId}
        className="mt-0.5 h-4 w-4 shrink-0 accent-blue-600"
        checked={checked}
        onChange={(e) => onChange(e.target.checked)}
      />
      <span>{children}</span>
    </label>
  );
}

function FormatCard({ settings, actions }: { settings: AppSettings; actions: AppActions }) {
  // The fields show what the documents print with: a stored value that cannot be used prints as the default.
  const printed = pageLayout(settings);
  const applyPreset = (preset: NamedMarginPreset) => {
    actions.updateSettings(marginPresetChange(preset));
    actions.notify(marginPresets[preset].notice, "success");
  };
  return (
    <Card testId="settings-format" icon={<Settings2 size={18} />} title={heading("Thể thức văn bản & Căn lề trang A4 (Times New Roman)")}>
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
        {presetCards.map(({ preset, title, line }) => {
          const active = presetInForce(settings, preset);
          return (
            <button
              key={preset}
              type="button"
              data-testid={`preset-${preset}`}
              aria-pressed={active}
              onClick={() => applyPreset(preset)}
              className={`rounded-lg border p-3 text-left transition-colors ${
                active
                  ? "border-blue-500 bg-blue-50 ring-1 ring-blue-500 dark:border-blue-400 dark:bg-blue-500/10"
                  : "border-slate-200 hover:border-slate-300 hover:bg-slate-50 dark:border-line-dark dark:hover:bg-hover-dark"
              }`}
            >
              <div className={`text-sm font-bold ${active ? "text-blue-700 dark:text-blue-300" : "text-slate-800 dark:text-ink-dark"}`}>{title}</div>
              <div className="mt-1 text-xs text-slate-500 dark:text-slate-400">{line}</div>
            </button>
          );
        })}
      </div>

      <div className="mt-4 grid grid-cols-2 gap-3 sm:grid-cols-4">
        {marginFields.map(({ field, label }) => (
          <label key={field} className="block">
            <span className={labelClass}>{label}</span>
            <input
              type="number"
              data-testid={`margin-${field}`}
              min={10}
              max={45}
              step={1}
              className={fieldClass}
              value={printed[field]}
              onChange={(e) => actions.updateSettings(marginEntryChange(field, e.target.value))}
            />
          </label>
        ))}
      </div>

      <hr className="my-4 border-slate-200 dark:border-line-dark" />

      <div className="grid grid-cols-1 gap-3 sm:grid-cols-3">
        <Choice
          label="Cỡ chữ văn bản chính"
          value={printed.fontSizePt}
          options={withPrinted(fontSizes, printed.fontSizePt, fontSizeText)}
          read={Number}
          onChange={(fontSizePt) => actions.updateSettings({ fontSizePt })}
        />
        <Choice
          label="Giãn dòng"
          value={printed.lineSpacing}
          options={withPrinted(lineSpacings, printed.lineSpacing, lineSpacingText)}
          read={Number}
          onChange={(lineSpacing) => actions.updateSettings({ lineSpacing })}
        />
        <label className="block">
          <span className={labelClass}>Địa danh mặc định</span>
          <input
            type="text"
            data-testid="default-city"
            className={fieldClass}
            placeholder="VD: Hà Nội"
            value={settings.defaultCity ?? ""}
            onChange={(e) => actions.updateSettings({ defaultCity: e.target.value })}
          />
        </label>
      </div>

      <div className="mt-4">
        <Check testId="show-page-numbers" checked={settings.showPageNumbers === true} onChange={(showPageNumbers) => actions.updateSettings({ showPageNumbers })}>
          Tự động đánh số trang (giữa đầu trang từ trang thứ 2 theo NĐ 30/2020)
        </Check>
      </div>
    </Card>
  );
}

function ExportDefaultsCard({ settings, actions }: { settings: AppSettings; actions: AppActions }) {
  // What the export dialog starts with: a stored value it does not offer shows as the choice it takes instead.
  const { mode, format } = exportDefaults(settings);
  return (
    <Card testId="settings-export" icon={<FileCheck size={18} />} title={heading("Tùy chọn xuất tệp mặc định")}>
      {/* One list a line: their entries are long sentences, which two lists side by side would cut. */}
      <div className="grid grid-cols-1 gap-3">
        <Choice
          label="Kiểu đóng gói bộ hồ sơ"
          value={mode}
          options={exportModes}
          read={(t) => t as AppSettings["defaultExportMode"]}
          onChange={(defaultExportMode) => actions.updateSettings({ defaultExportMode })}
        />
        <Choice
          label="Định dạng xuất mặc định"
          value={format}
          options={exportFormats}
          read={(t) => t as AppSettings["defaultExportFormat"]}
          onChange={(defaultExportFormat) => actions.updateSettings({ defaultExportFormat })}
        />
      </div>
      <div className="mt-4">
        <Check
          testId="signatures-by-default"
          checked={settings.includeSignaturesByDefault === true}
          onChange={(includeSignaturesByDefault) => actions.updateSettings({ includeSignaturesByDefault })}
        >
          Mặc định hiển thị chữ ký &amp; con dấu khi tạo hợp đồng mới
        </Check>
      </div>
    </Card>
  );
}

function StorageCard({ host, actions }: { host: Host; actions: AppActions }) {
  const workspace = useStore((s) => s.workspace);
  const [dataDir, setDataDir] = useState("");
  const fileInput = useRef<HTMLInputElement>(null);
  const desktop = host.isDesktopHost();

  useEffect(() => {
    let live = true;
    getDataDir(host).then(
      (dir) => live && typeof dir === "string" && setDataDir(dir),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [host]);

  // The backup takes the workspace as it is at the click, changes not yet saved included.
  const onBackup = () => void exportBackup(host, workspace, actions);
  const onRestore = () => {
    if (desktop) void restoreBackupFromHost(host, actions);
    else fileInput.current?.click();
  };
  const onFileChosen = async (input: HTMLInputElement) => {
    const file = input.files?.[0];
    // The same file may be chosen again later.
    input.value = "";
    if (!file) return;
    try {
      restoreBackupText(await file.text(), "browser", actions);
    } catch (error) {
      actions.notify(errorText(error), "error");
    }
  };

  return (
    <Card testId="settings-storage" icon={<HardDrive size={18} />} title={heading("Lưu trữ cục bộ & Sao lưu chuyển máy")}>
      <div className="flex items-center gap-3">
        <p className="min-w-0 flex-1 truncate text-sm text-slate-500 dark:text-slate-400" title={dataDir || undefined}>
          Thư mục dữ liệu: <b data-testid="data-dir" className="text-slate-800 dark:text-ink-dark">{dataDir || "Đang tải..."}</b>
        </p>
        {desktop && dataDir !== "" && (
          <ActionButton
            tone="small"
            icon={<FolderOpen size={14} />}
            data-testid="open-data-dir"
            onClick={() => openPathInExplorer(host, dataDir).catch((error) => actions.notify(errorText(error), "error"))}
          >
            Mở thư mục
          </ActionButton>
        )}
      </div>
      <div className="mt-4 flex flex-wrap gap-2">
        <ActionButton tone="primary" icon={<Download size={16} />} data-testid="backup-export" onClick={onBackup}>
          Xuất tệp sao lưu toàn bộ dữ liệu
        </ActionButton>
        <ActionButton tone="outline" icon={<Upload size={16} />} data-testid="backup-restore" onClick={onRestore}>
          Khôi phục từ tệp sao lưu
        </ActionButton>
        {!desktop && (
          <input
            ref={fileInput}
            type="file"
            accept="application/json"
            data-testid="backup-file"
            className="hidden"
            onChange={(e) => void onFileChosen(e.currentTarget)}
          />
        )}
      </div>
    </Card>
  );
}

function UpdateCard({ settings, actions }: { settings: AppSettings; actions: AppActions }) {
  const appVersion = useStore((s) => s.appVersion);
  const checking = useStore((s) => s.checkingUpdate);
  const update = useStore((s) => s.availableUpdate);
  const found = isUpdateFound(update) ? update?.version : null;
  const mono = <code className="rounded bg-slate-100 px-1 font-mono text-[0.95em] dark:bg-hover-dark">latest.json</code>;

  return (
    <Card
      testId="settings-update"
      icon={<Cloud size={18} />}
      title={
        <>
          {heading("Cập nhật tự động qua Cloudflare (R2 / Pages)")}
          <p className="mt-0.5 text-xs text-slate-500 dark:text-slate-400">
            Phần mềm tự kiểm tra tệp {mono} có ký xác thực và hiện thông báo bấm cập nhật ngay trong ứng dụng.
          </p>
        </>
      }
      aside={
        <span data-testid="installed-version" className="shrink-0 rounded-full bg-slate-100 px-2.5 py-0.5 text-xs font-medium text-slate-600 dark:bg-hover-dark dark:text-slate-300">
          Đang cài: v{appVersion}
        </span>
      }
    >
      <label className="block">
        <span className={labelClass}>
          Đường dẫn máy chủ cập nhật Cloudflare (URL của {mono} hoặc thư mục gốc)
        </span>
        <input
          type="text"
          data-testid="update-url"
          className={fieldClass}
          spellCheck={false}
          placeholder="VD: https://pub-1234abcd.r2.dev/quenlar/latest.json hoặc https://quenlar-updates.pages.dev/latest.json"
          value={settings.updateManifestUrl ?? ""}
          onChange={(e) => actions.updateSettings({ updateManifestUrl: e.target.value })}
        />
      </label>
      <div className="mt-3">
        <Check testId="auto-check" checked={settings.autoCheckUpdates !== false} onChange={(autoCheckUpdates) => actions.updateSettings({ autoCheckUpdates })}>
          Tự động kiểm tra phiên bản mới mỗi khi mở Quenlar Studio
        </Check>
      </div>
      <div className="mt-4 flex flex-wrap gap-2">
        <ActionButton
          tone="outline"
          icon={checking ? <LoaderCircle size={16} className="animate-spin" /> : <RefreshCw size={16} />}
          data-testid="check-update"
          disabled={checking}
          onClick={() => void actions.checkUpdateNow({ silent: false })}
        >
          {checking ? "Đang kiểm tra..." : "Kiểm tra cập nhật ngay"}
        </ActionButton>
        {found && (
          <ActionButton tone="green" icon={<Download size={16} />} data-testid="open-update" onClick={() => actions.setUpdateModalOpen(true)}>
            Cài bản mới v{found}
          </ActionButton>
        )}
      </div>
    </Card>
  );
}

function AboutCard() {
  const appVersion = useStore((s) => s.appVersion);
  return (
    <section data-testid="settings-about" className="flex items-center gap-3 rounded-xl border border-slate-200 bg-white p-4 shadow-sm sm:p-5 dark:border-line-dark dark:bg-panel-dark">
      <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-lg bg-blue-50 text-blue-600 dark:bg-blue-500/15 dark:text-blue-400">
        <Info size={20} />
      </span>
      <div>
        <h2 className="text-sm font-semibold text-slate-900 dark:text-ink-dark">
          Quenlar Studio <span data-testid="about-version" className="text-xs font-medium text-blue-600 dark:text-blue-400">v{appVersion}</span>
        </h2>
        <p className="text-xs text-slate-500 dark:text-slate-400">Phần mềm soạn thảo &amp; quản lý trọn bộ hồ sơ hợp đồng chuẩn thể thức hành chính</p>
      </div>
    </section>
  );
}
