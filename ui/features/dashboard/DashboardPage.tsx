// The overview: quick creation of a set by contract type or saved template, the list of saved sets with search
// and type filter, and the import of party particulars from a folder of old Word files.
import { useMemo, useRef, useState } from "react";
import { ArrowRight, BookOpen, Building2, Copy, FileText, FolderSearch, LoaderCircle, PenLine, Plus, Search, Sparkles, Stamp, Trash2 } from "lucide-react";
import { contractTotals, formatMoney } from "../../calc";
import { IconButton } from "../../components/IconButton";
import { contractTypes, formatShortDate, type Contract, type ContractType, type CustomTemplate } from "../../model";
import { useFolderImport } from "../../store/folderImport";
import { useActions, useStore } from "../../store/react";
import { contractNumberLabel, dashboardImport, deleteQuestion, filterContracts, needsPartyAHint, rowName } from "./dashboardModel";
import { useRowWindow } from "./rowWindow";

const typeById = new Map(contractTypes.map((t) => [t.id as string, t]));

export function DashboardPage() {
  const actions = useActions();
  const contracts = useStore((s) => s.workspace.contracts);
  const templates = useStore((s) => s.workspace.customTemplates);
  const signatureCount = useStore((s) => s.workspace.signatures.length);
  const showHint = useStore((s) => needsPartyAHint(s.workspace));
  const [search, setSearch] = useState("");
  const [typeFilter, setTypeFilter] = useState("all");
  const folderImport = useFolderImport(dashboardImport);

  const shown = useMemo(() => filterContracts(contracts, search, typeFilter), [contracts, search, typeFilter]);

  const askDelete = async (contract: Contract) => {
    if (await actions.confirmDialog(deleteQuestion(contract))) actions.deleteContract(contract.id);
  };

  return (
    <div data-testid="page-dashboard" className="h-full overflow-y-auto">
      <div className="mx-auto flex max-w-7xl flex-col gap-6 p-6">
        <section className="rounded-2xl border border-slate-200 bg-white p-6 shadow-sm dark:border-line-dark dark:bg-panel-dark">
          <span className="inline-flex items-center gap-1.5 rounded-full bg-blue-50 px-2.5 py-1 text-xs font-semibold text-blue-700 dark:bg-blue-500/15 dark:text-blue-300">
            <Sparkles size={13} />
            Nhập 1 lần — Đồng bộ tức thì 8 văn bản chuẩn Word & PDF
          </span>
          <h1 className="mt-3 text-2xl font-bold text-slate-900 dark:text-white">Quản lý & Soạn thảo Bộ Hồ Sơ Hợp Đồng</h1>
          <p className="mt-1.5 text-sm text-slate-600 dark:text-slate-400">
            Hợp đồng · Biên bản nghiệm thu · Biên bản thanh lý · Biên bản bàn giao · Báo giá chính · Báo giá cạnh tranh · Giấy đề nghị thanh toán · Phiếu trình thanh toán.
          </p>
          <div className="mt-4 flex flex-wrap gap-2">
            <button
              type="button"
              data-testid="import-folder"
              disabled={folderImport.busy}
              onClick={() => void folderImport.run()}
              className="flex items-center gap-2 rounded-lg bg-blue-600 px-3.5 py-2 text-sm font-semibold text-white shadow-sm hover:bg-blue-700 disabled:cursor-wait disabled:opacity-70"
            >
              {folderImport.busy ? <LoaderCircle size={16} className="animate-spin" /> : <FolderSearch size={16} />}
              {folderImport.busy ? "Đang quét thư mục..." : "Nạp danh bạ từ folder Word cũ"}
            </button>
            <button type="button" onClick={() => actions.setActiveSection("parties")} className={secondaryButton}>
              <Building2 size={16} />
              Cài đặt Bên A & B
            </button>
            <button type="button" onClick={() => actions.setActiveSection("signatures")} className={secondaryButton}>
              <Stamp size={16} />
              Kho chữ ký ({signatureCount})
            </button>
          </div>
          {showHint && (
            <div
              data-testid="party-a-hint"
              className="mt-4 flex flex-wrap items-center gap-3 rounded-lg border border-amber-200 bg-amber-50 px-4 py-3 text-sm text-amber-900 dark:border-amber-500/30 dark:bg-amber-500/10 dark:text-amber-200"
            >
              <p className="min-w-0 flex-1">
                <b>Gợi ý khởi đầu nhanh:</b> Bạn chưa thiết lập thông tin đơn vị Bên A. Hãy bấm <i>“Nạp danh bạ từ folder Word cũ”</i> để quét
                tự động từ các mẫu hợp đồng sẵn có, hoặc vào <i>Danh bạ Bên A & B</i> để nhập 1 lần dùng mãi mãi.
              </p>
              <button
                type="button"
                onClick={() => actions.setActiveSection("parties")}
                className="shrink-0 rounded-md bg-amber-600 px-3 py-1.5 text-xs font-semibold text-white hover:bg-amber-700"
              >
                Thiết lập ngay
              </button>
            </div>
          )}
        </section>

        <QuickCreate templates={templates} onCreate={actions.createContract} />

        <section
          data-testid="contract-list"
          className="rounded-2xl border border-slate-200 bg-white shadow-sm dark:border-line-dark dark:bg-panel-dark"
        >
          <div className="flex flex-wrap items-center gap-3 border-b border-slate-200 px-5 py-4 dark:border-line-dark">
            <h2 data-testid="contract-list-title" className="min-w-0 flex-1 text-base font-semibold text-slate-900 dark:text-white">
              Danh sách bộ hồ sơ đã lưu ({shown.length})
            </h2>
            <label className="relative">
              <Search size={15} className="pointer-events-none absolute left-2.5 top-1/2 -translate-y-1/2 text-slate-400" />
              <input
                type="search"
                value={search}
                onChange={(e) => setSearch(e.target.value)}
                placeholder="Tìm số HĐ, tên gói thầu, Bên B..."
                aria-label="Tìm bộ hồ sơ"
                className="w-72 rounded-lg border border-slate-300 bg-white py-1.5 pl-8 pr-3 text-sm dark:border-line-dark dark:bg-canvas-dark dark:text-slate-100"
              />
            </label>
            <select
              data-testid="type-filter"
              aria-label="Loại hợp đồng"
              value={typeFilter}
              onChange={(e) => setTypeFilter(e.target.value)}
              className="rounded-lg border border-slate-300 px-2.5 py-1.5 text-sm dark:border-line-dark"
            >
              <option value="all">Tất cả loại hợp đồng</option>
              {contractTypes.map((t) => (
                <option key={t.id} value={t.id}>
                  {t.name}
                </option>
              ))}
            </select>
          </div>
          {shown.length === 0 ? (
            <div data-testid="contract-list-empty" className="flex flex-col items-center gap-2 px-6 py-14 text-center">
              <FileText size={40} className="text-slate-300 dark:text-slate-600" />
              <p className="font-semibold text-slate-700 dark:text-slate-200">Chưa có bộ hồ sơ hợp đồng nào</p>
              <p className="max-w-md text-sm text-slate-500 dark:text-slate-400">
                Chọn một trong 6 loại hợp đồng ở trên để bắt đầu soạn trọn bộ 8 văn bản chỉ trong vài phút.
              </p>
            </div>
          ) : (
            <ContractTable
              contracts={shown}
              onOpen={(id) => actions.openContract(id)}
              onDuplicate={(id) => actions.duplicateContract(id)}
              onDelete={(c) => void askDelete(c)}
            />
          )}
        </section>
      </div>
    </div>
  );
}

const secondaryButton =
  "flex items-center gap-2 rounded-lg border border-slate-300 bg-white px-3.5 py-2 text-sm font-medium text-slate-700 hover:bg-slate-50 dark:border-line-dark dark:bg-transparent dark:text-slate-200 dark:hover:bg-hover-dark";

function QuickCreate({
  templates,
  onCreate,
}: {
  templates: CustomTemplate[];
  onCreate: (type: ContractType, template?: CustomTemplate) => unknown;
}) {
  return (
    <section>
      <div className="mb-3">
        <h2 className="text-base font-semibold text-slate-900 dark:text-white">Tạo nhanh theo loại hợp đồng</h2>
        <p className="text-sm text-slate-500 dark:text-slate-400">Mỗi loại tự động cấu hình bảng hạng mục, điều khoản & biên bản phù hợp</p>
      </div>
      <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-3">
        {contractTypes.map((t) => (
          <button
            key={t.id}
            type="button"
            data-testid={`create-${t.id}`}
            onClick={() => onCreate(t.id)}
            className="group flex flex-col items-start gap-2 rounded-xl border border-slate-200 bg-white p-4 text-left shadow-sm transition hover:border-blue-400 hover:shadow-md dark:border-line-dark dark:bg-panel-dark dark:hover:border-blue-500"
          >
            <span className="flex w-full items-center justify-between">
              <span className={`rounded-md px-2 py-0.5 text-xs font-semibold ${t.accent}`}>{t.badge}</span>
              <ArrowRight size={16} className="text-slate-400 transition group-hover:translate-x-0.5 group-hover:text-blue-600" />
            </span>
            <span className="font-semibold text-slate-900 dark:text-white">{t.name}</span>
            <span className="text-xs text-slate-500 dark:text-slate-400">{t.shortDesc}</span>
          </button>
        ))}
      </div>
      {templates.length > 0 && (
        <div data-testid="template-shortcuts" className="mt-3 flex flex-wrap items-center gap-2 text-sm">
          <span className="flex items-center gap-1.5 font-medium text-slate-600 dark:text-slate-300">
            <BookOpen size={15} />
            Mẫu tùy chỉnh đã lưu ({templates.length})
          </span>
          {templates.map((tpl) => (
            <button
              key={tpl.id}
              type="button"
              onClick={() => onCreate(tpl.baseType, tpl)}
              className="flex items-center gap-1 rounded-full border border-blue-200 bg-blue-50 px-3 py-1 text-xs font-medium text-blue-700 hover:bg-blue-100 dark:border-blue-500/30 dark:bg-blue-500/10 dark:text-blue-300"
            >
              <Plus size={13} />
              {tpl.name}
            </button>
          ))}
        </div>
      )}
    </section>
  );
}

// A set's total, worked out when its row is first drawn (records are never changed in place).
const grandTotals = new WeakMap<Contract, number>();
function grandTotal(contract: Contract): number {
  let total = grandTotals.get(contract);
  if (total === undefined) {
    total = contractTotals(contract).grandTotal;
    grandTotals.set(contract, total);
  }
  return total;
}

function ContractTable({
  contracts,
  onOpen,
  onDuplicate,
  onDelete,
}: {
  contracts: Contract[];
  onOpen: (id: string) => void;
  onDuplicate: (id: string) => void;
  onDelete: (contract: Contract) => void;
}) {
  const body = useRef<HTMLTableSectionElement>(null);
  const { start, end, before, after } = useRowWindow(contracts.length, body);
  const head = "px-4 py-2.5 text-left text-xs font-semibold text-slate-500 dark:text-slate-400";
  return (
    <div className="overflow-x-auto">
      <table className="w-full text-sm">
        <thead className="bg-slate-50 dark:bg-hover-dark/50">
          <tr>
            <th className={head}>Số hợp đồng</th>
            <th className={head}>Đối tượng / Gói thầu</th>
            <th className={head}>Bên B (Nhà thầu)</th>
            <th className={head}>Ngày ký</th>
            <th className={`${head} text-right`}>Giá trị (VNĐ)</th>
            <th className={`${head} text-right`}>Thao tác</th>
          </tr>
        </thead>
        <tbody ref={body} className="divide-y divide-slate-100 dark:divide-line-dark">
          {before > 0 && <tr aria-hidden="true" style={{ height: before }} />}
          {contracts.slice(start, end).map((c) => {
            const type = typeById.get(c.contractType);
            return (
              <tr
                key={c.id}
                data-row=""
                data-testid="contract-row"
                onClick={() => onOpen(c.id)}
                className="cursor-pointer hover:bg-slate-50 dark:hover:bg-hover-dark"
              >
                <td className="px-4 py-3 align-top">
                  <span data-testid="contract-number" className="font-semibold text-slate-900 dark:text-white">
                    {contractNumberLabel(c)}
                  </span>
                  {type && (
                    <span data-testid="contract-type-badge" className={`mt-1 block w-fit rounded px-1.5 py-0.5 text-[11px] font-semibold ${type.accent}`}>
                      {type.badge}
                    </span>
                  )}
                </td>
                <td className="max-w-xs px-4 py-3 align-top text-slate-700 dark:text-slate-300">
                  <span className="line-clamp-2">{c.subjectName || "—"}</span>
                </td>
                <td className="px-4 py-3 align-top text-slate-700 dark:text-slate-300">
                  {c.partyB?.name ? c.partyB.name : <i className="text-muted dark:text-muted-dark">Chưa chọn Bên B</i>}
                </td>
                <td className="whitespace-nowrap px-4 py-3 align-top text-slate-600 dark:text-slate-400">{formatShortDate(c.contractDate)}</td>
                <td data-testid="contract-value" className="whitespace-nowrap px-4 py-3 text-right align-top font-semibold tabular-nums text-slate-900 dark:text-white">
                  {formatMoney(grandTotal(c))}
                </td>
                <td className="px-4 py-3 align-top" onClick={(e) => e.stopPropagation()}>
                  <span className="flex justify-end gap-1">
                    <button
                      type="button"
                      onClick={() => onOpen(c.id)}
                      aria-label={`Mở sửa ${rowName(c)}`}
                      className="flex shrink-0 items-center gap-1 whitespace-nowrap rounded-md bg-blue-50 px-2.5 py-1 text-xs font-semibold text-blue-700 hover:bg-blue-100 dark:bg-blue-500/15 dark:text-blue-300"
                    >
                      <PenLine size={13} />
                      Mở sửa
                    </button>
                    <IconButton title="Nhân bản bộ hồ sơ này" label={`Nhân bản bộ hồ sơ ${rowName(c)}`} onClick={() => onDuplicate(c.id)} icon={Copy} />
                    <IconButton title="Xóa bộ hồ sơ" label={`Xóa bộ hồ sơ ${rowName(c)}`} tone="danger" onClick={() => onDelete(c)} icon={Trash2} />
                  </span>
                </td>
              </tr>
            );
          })}
          {after > 0 && <tr aria-hidden="true" style={{ height: after }} />}
        </tbody>
      </table>
    </div>
  );
}
