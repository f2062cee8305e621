// The legal-basis library every new contract copies its "Căn cứ" lines from, and the saved contract templates.
// Every change builds a new list and hands it to the store at once.
import { useState } from "react";
import { ArrowDown, ArrowUp, BookOpen, FilePlus2, Plus, RotateCcw, Scale, Trash2 } from "lucide-react";
import { IconButton } from "../../components/IconButton";
import { defaultLegalBasisLibrary, type LegalBasisEntry } from "../../model";
import { useActions, useStore } from "../../store/react";
import { customEntry, moveEntry, removeEntry, replaceEntry } from "./legalBasisList";

const frame = "rounded-2xl border border-slate-200 bg-white shadow-sm dark:border-line-dark dark:bg-panel-dark";
const field =
  "w-full rounded-lg border border-slate-300 bg-white px-3 py-2 text-sm text-slate-900 dark:border-line-dark dark:bg-canvas-dark dark:text-slate-100";

export function LibraryPage() {
  return (
    <div data-testid="page-templates" className="h-full overflow-y-auto">
      <div className="mx-auto flex max-w-5xl flex-col gap-6 p-6">
        <LegalBasisLibrary />
        <SavedTemplates />
      </div>
    </div>
  );
}

function LegalBasisLibrary() {
  const actions = useActions();
  const library = useStore((s) => s.workspace.legalBasisLibrary);
  const [label, setLabel] = useState("");
  const [text, setText] = useState("");

  const change = (next: LegalBasisEntry[]) => {
    if (next !== library) actions.setLegalBasisLibrary(next);
  };
  const add = () => {
    const entry = customEntry(label, text);
    if (!entry) return;
    change([...library, entry]);
    setLabel("");
    setText("");
    actions.notify("Đã thêm căn cứ mới vào thư viện mặc định.", "success");
  };
  const restore = () => {
    actions.setLegalBasisLibrary(defaultLegalBasisLibrary());
    actions.notify("Đã khôi phục bộ căn cứ chuẩn.", "info");
  };

  return (
    <section data-testid="legal-basis-library" className={frame}>
      <div className="flex flex-wrap items-start gap-3 border-b border-slate-200 px-5 py-4 dark:border-line-dark">
        <div className="min-w-0 flex-1">
          <h2 className="flex items-center gap-2 text-base font-semibold text-slate-900 dark:text-white">
            <Scale size={18} className="text-blue-600" />
            Thư viện Căn cứ pháp lý mặc định
          </h2>
          <p className="mt-0.5 text-sm text-slate-500 dark:text-slate-400">
            Cập nhật tại đây khi Luật / Nghị định thay đổi — mọi hợp đồng tạo mới sẽ tự động áp dụng.
          </p>
        </div>
        <button
          type="button"
          onClick={restore}
          className="flex shrink-0 items-center gap-1.5 rounded-lg border border-slate-300 px-3 py-1.5 text-sm font-medium text-slate-700 hover:bg-slate-50 dark:border-line-dark dark:text-slate-200 dark:hover:bg-hover-dark"
        >
          <RotateCcw size={15} /> Khôi phục chuẩn
        </button>
      </div>

      <ol className="flex flex-col gap-3 p-5">
        {library.map((entry, index) => (
          <li
            key={entry.id}
            data-testid="legal-basis-entry"
            className="rounded-xl border border-slate-200 bg-slate-50/60 p-3 dark:border-line-dark dark:bg-canvas-dark/40"
          >
            <div className="flex items-center gap-2">
              <input
                type="checkbox"
                aria-label="Áp dụng mặc định"
                checked={entry.enabledByDefault}
                onChange={(e) => change(replaceEntry(library, { ...entry, enabledByDefault: e.target.checked }))}
                className="h-4 w-4 shrink-0 accent-blue-600"
              />
              <input
                aria-label="Tên gọi ngắn"
                value={entry.label}
                onChange={(e) => change(replaceEntry(library, { ...entry, label: e.target.value }))}
                className="min-w-0 flex-1 rounded-md border border-transparent bg-transparent px-2 py-1 text-sm font-semibold text-slate-900 focus:border-blue-500 focus:bg-white dark:text-white dark:focus:bg-canvas-dark"
              />
              <IconButton title="Đưa lên" disabled={index === 0} onClick={() => change(moveEntry(library, entry.id, -1))} icon={ArrowUp} />
              <IconButton
                title="Đưa xuống"
                disabled={index === library.length - 1}
                onClick={() => change(moveEntry(library, entry.id, 1))}
                icon={ArrowDown}
              />
              <IconButton title="Xóa" tone="danger" onClick={() => change(removeEntry(library, entry.id))} icon={Trash2} />
            </div>
            <textarea
              aria-label="Nội dung đầy đủ"
              rows={2}
              value={entry.text}
              onChange={(e) => change(replaceEntry(library, { ...entry, text: e.target.value }))}
              className={`mt-2 resize-y ${field}`}
            />
          </li>
        ))}
      </ol>

      <div
        data-testid="legal-basis-add"
        className="mx-5 mb-5 flex flex-col gap-2 rounded-xl border-2 border-dashed border-slate-300 p-4 dark:border-line-dark"
      >
        <h3 className="flex items-center gap-2 text-sm font-semibold text-slate-800 dark:text-slate-100">
          <FilePlus2 size={16} />
          Thêm căn cứ pháp lý mới
        </h3>
        <input
          value={label}
          onChange={(e) => setLabel(e.target.value)}
          placeholder="Tên gọi ngắn (VD: Quyết định phân bổ dự toán năm 2026)"
          className={field}
        />
        <textarea
          rows={2}
          value={text}
          onChange={(e) => setText(e.target.value)}
          placeholder="Nội dung đầy đủ in trên hợp đồng (VD: Căn cứ Quyết định số ...);"
          className={`resize-y ${field}`}
        />
        <button
          type="button"
          onClick={add}
          className="flex w-fit items-center gap-1.5 rounded-lg bg-blue-600 px-3.5 py-2 text-sm font-semibold text-white hover:bg-blue-700"
        >
          <Plus size={15} /> Thêm vào thư viện
        </button>
      </div>
    </section>
  );
}

function SavedTemplates() {
  const actions = useActions();
  const templates = useStore((s) => s.workspace.customTemplates);
  return (
    <section data-testid="saved-templates" className={frame}>
      <div className="border-b border-slate-200 px-5 py-4 dark:border-line-dark">
        <h2 className="flex items-center gap-2 text-base font-semibold text-slate-900 dark:text-white">
          <BookOpen size={18} className="text-blue-600" />
          Mẫu hợp đồng tùy chỉnh đã lưu ({templates.length})
        </h2>
        <p className="mt-0.5 text-sm text-slate-500 dark:text-slate-400">
          Trong màn hình Soạn thảo, bạn có thể bấm “Lưu thành mẫu mới” để lưu lại bất kỳ cấu trúc hợp đồng nào.
        </p>
      </div>
      <div className="p-5">
        {templates.length === 0 ? (
          <div className="rounded-xl border-2 border-dashed border-slate-300 px-4 py-8 text-center text-sm text-slate-500 dark:border-line-dark dark:text-slate-400">
            Chưa có mẫu tùy chỉnh nào.
          </div>
        ) : (
          <div className="grid gap-3 md:grid-cols-2">
            {templates.map((tpl) => (
              <div
                key={tpl.id}
                data-testid="template-card"
                className="flex items-center gap-3 rounded-xl border border-slate-200 p-3 dark:border-line-dark"
              >
                <div className="min-w-0 flex-1">
                  <p className="truncate font-semibold text-slate-900 dark:text-white">{tpl.name}</p>
                  <p className="truncate text-xs text-slate-500 dark:text-slate-400">{tpl.description || "Mẫu tùy chỉnh"}</p>
                </div>
                <button
                  type="button"
                  onClick={() => actions.createContract(tpl.baseType, tpl)}
                  className="shrink-0 rounded-md bg-blue-50 px-2.5 py-1.5 text-xs font-semibold text-blue-700 hover:bg-blue-100 dark:bg-blue-500/15 dark:text-blue-300"
                >
                  Dùng mẫu
                </button>
                <IconButton title="Xóa mẫu" tone="danger" onClick={() => actions.deleteCustomTemplate(tpl.id)} icon={Trash2} />
              </div>
            ))}
          </div>
        )}
      </div>
    </section>
  );
}
