// Step "items": the item table with its totals, the payment split, the design image, the event schedule, the
// phases and the script annex.
import { useRef, type ReactNode } from "react";
import { Trash2, Upload } from "lucide-react";
import { formatMoney } from "../../../calc";
import { contractTotalsOf } from "../../../documents";
import { effectiveScheduleColumns, scheduleCell } from "../../../model";
import { CheckField, DateField, IconButton, NumberField, TextField } from "../../../components/fields";
import { RichTextEditor } from "../../../components/RichTextEditor";
import { useHost } from "../../../host/context";
import { useActions } from "../../../store/react";
import { useKeptSection } from "../keptByReads";
import { useContractLists, type StepScreenProps } from "../stepScreen";
import { chooseDesignImageOnDesktop, designImageAccept, readFileAsDataUrl } from "./designImage";
import { ItemTable } from "./ItemTable";
import {
  addPhase,
  addScheduleColumn,
  addScheduleRow,
  addScriptRow,
  addSplit,
  patchPhase,
  patchScheduleRow,
  patchScriptRow,
  patchSplit,
  removeDesignImage,
  removePhase,
  removeScheduleColumn,
  removeScheduleRow,
  removeScriptRow,
  removeSplit,
  renameScheduleColumn,
  setDesignImage,
  setScheduleCell,
  setSplitAccounts,
  splitDifference,
} from "./items";
import { SectionButton, StepSection } from "./StepSection";

export function ItemsStep(props: StepScreenProps) {
  const { contract, onChange } = useContractLists(props);
  // The figures the preview computes for the same item list: a key in the table computes them once for both.
  const totals = contractTotalsOf(contract);
  // The sections below the table are drawn again only when what they show changes, not on every key in the table.
  const split = useKeptSection(SplitSection, { contract, onChange });
  const designImage = useKeptSection(DesignImageSection, { contract, onChange });
  const schedule = useKeptSection(ScheduleSection, { contract, onChange });
  const phases = useKeptSection(PhaseSection, { contract, onChange });
  const script = useKeptSection(ScriptSection, { contract, onChange });
  return (
    <div className="space-y-4">
      <ItemTable contract={contract} totals={totals} onChange={onChange} />
      {split}
      {designImage}
      {schedule}
      {phases}
      {script}
    </div>
  );
}

function SwitchedSection({ label, on, onSwitch, children }: { label: string; on: boolean; onSwitch: (on: boolean) => void; children: ReactNode }) {
  return (
    <StepSection>
      <CheckField label={label} checked={on} onChange={onSwitch} className="font-medium" />
      {on && <div className="mt-3 space-y-3">{children}</div>}
    </StepSection>
  );
}

function AddButton({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <button
      type="button"
      onClick={onClick}
      className="w-full rounded-lg border border-dashed border-blue-300 py-2 text-sm font-medium text-blue-600 hover:bg-blue-50 dark:border-blue-500/40 dark:text-blue-400 dark:hover:bg-blue-500/10"
    >
      {label}
    </button>
  );
}

const RemoveButton = ({ title = "Xóa", onClick }: { title?: string; onClick: () => void }) => (
  <IconButton title={title} icon={Trash2} tone="danger" onClick={onClick} />
);

function SplitSection({ contract, onChange }: StepScreenProps) {
  const difference = contract.useSplitAccounts ? splitDifference(contract) : 0;
  return (
    <SwitchedSection
      label="Chia nguồn thanh toán từ nhiều tài khoản Bên A"
      on={contract.useSplitAccounts}
      onSwitch={(on) => onChange(setSplitAccounts(on))}
    >
      {contract.accountSplits.map((split, i) => (
        // The amount and the delete button go to a line of their own where all four do not fit in one.
        <div key={split.id} data-testid="split-row" className="flex flex-wrap items-end gap-2">
          <TextField
            label={`Số tài khoản ${i + 1}`}
            className="min-w-0 flex-1 basis-40"
            value={split.accountNumber}
            placeholder="Số tài khoản"
            onChange={(accountNumber) => onChange(patchSplit(split.id, { accountNumber }))}
          />
          <TextField
            label="Ngân hàng"
            className="min-w-0 flex-1 basis-48"
            value={split.bankName}
            placeholder="Tên Kho bạc / Ngân hàng"
            onChange={(bankName) => onChange(patchSplit(split.id, { bankName }))}
          />
          <NumberField
            label="Số tiền"
            className="w-40"
            value={split.amount}
            min={0}
            step={1000}
            onChange={(amount) => onChange(patchSplit(split.id, { amount }))}
          />
          <RemoveButton onClick={() => onChange(removeSplit(split.id))} />
        </div>
      ))}
      <AddButton label="+ Thêm nguồn tài khoản" onClick={() => onChange(addSplit)} />
      <p data-testid="split-balance" className={`text-sm font-medium ${difference === 0 ? "text-green-600" : "text-red-600"}`}>
        {difference === 0 ? "✓ Tổng phân bổ đã khớp 100%" : `Chênh lệch: ${formatMoney(difference)} đ`}
      </p>
    </SwitchedSection>
  );
}

function DesignImageSection({ contract, onChange }: StepScreenProps) {
  const host = useHost();
  const { notify } = useActions();
  const fileInput = useRef<HTMLInputElement>(null);
  const image = contract.designImageDataUrl;

  const upload = async () => {
    if (!host.isDesktopHost()) {
      fileInput.current?.click();
      return;
    }
    const choice = await chooseDesignImageOnDesktop(host);
    if (choice === null) return;
    if ("error" in choice) notify(choice.error, "error");
    else onChange(setDesignImage(choice.dataUrl));
  };

  const onFile = async (file: File | undefined) => {
    if (!file) return;
    try {
      const dataUrl = await readFileAsDataUrl(file);
      onChange(setDesignImage(dataUrl));
    } catch (error) {
      notify(error instanceof Error ? error.message : String(error), "error");
    }
  };

  return (
    <StepSection
      title="Hình ảnh thiết kế đính kèm Điều 2 (Áo đồng phục / Sản phẩm)"
      action={
        <div className="flex gap-2">
          <SectionButton icon={<Upload size={13} />} label={image ? "Đổi ảnh" : "Tải ảnh"} onClick={() => void upload()} />
          {image && <SectionButton icon={<Trash2 size={13} />} label="Gỡ ảnh" onClick={() => onChange(removeDesignImage)} />}
        </div>
      }
    >
      <input
        ref={fileInput}
        type="file"
        accept={designImageAccept}
        className="hidden"
        data-testid="design-image-input"
        onChange={(e) => {
          const file = e.target.files?.[0];
          e.target.value = "";
          void onFile(file);
        }}
      />
      {image && image.startsWith("data:image/") && (
        <div className="space-y-2">
          <TextField
            label="Chú thích phía trên ảnh"
            value={contract.designImageCaption || "Hình ảnh thiết kế:"}
            onChange={(designImageCaption) => onChange((c) => ({ ...c, designImageCaption }))}
          />
          <img src={image} alt="Thiết kế" className="max-h-64 rounded border border-slate-200 dark:border-line-dark" />
        </div>
      )}
    </StepSection>
  );
}

function ScheduleSection({ contract, onChange }: StepScreenProps) {
  const columns = effectiveScheduleColumns(contract);
  const labelOf = (index: number, fallback: string) => columns[index]?.label || fallback;
  return (
    <SwitchedSection
      label="Bảng lịch trình thời gian – địa điểm (Tùy biến cột & soạn thảo như Word)"
      on={contract.useEventSchedule}
      onSwitch={(on) => onChange((c) => ({ ...c, useEventSchedule: on }))}
    >
      <div className="flex items-end gap-3">
        <DateField
          label="Ngày thực hiện chương trình"
          className="flex-1"
          value={contract.eventScheduleTitleDate}
          onChange={(eventScheduleTitleDate) => onChange((c) => ({ ...c, eventScheduleTitleDate }))}
        />
        <SectionButton icon={null} label="+ Thêm cột tùy chỉnh" onClick={() => onChange(addScheduleColumn)} />
      </div>
      <div className="rounded-lg border border-slate-200 p-3 dark:border-line-dark">
        <h4 className="mb-2 text-xs font-semibold text-slate-700 dark:text-slate-200">
          Tiêu đề các cột của bảng lịch trình (có thể đổi tên hoặc xóa cột phụ)
        </h4>
        <div className="grid grid-cols-2 gap-2">
          {columns.map((column, index) => (
            <div key={column.id} data-testid="schedule-column" className="flex items-end gap-1">
              <TextField
                label={`Cột ${index + 1}`}
                className="flex-1"
                value={column.label}
                onChange={(label) => onChange(renameScheduleColumn(column.id, label))}
              />
              {index >= 3 && <RemoveButton title="Xóa cột này" onClick={() => onChange(removeScheduleColumn(column.id))} />}
            </div>
          ))}
        </div>
      </div>
      {contract.eventScheduleRows.map((row, i) => (
        <div key={row.id} data-testid="schedule-row" className="space-y-2 rounded-lg border border-slate-200 p-3 dark:border-line-dark">
          <div className="flex items-center justify-between">
            <span className="text-xs font-semibold text-slate-700 dark:text-slate-200">Dòng lịch trình #{i + 1}</span>
            <RemoveButton onClick={() => onChange(removeScheduleRow(row.id))} />
          </div>
          <Labelled label={labelOf(0, "Nội dung")}>
            <RichTextEditor compact minHeightPx={56} label={`${labelOf(0, "Nội dung")} — dòng ${i + 1}`} value={row.content} placeholder="Nội dung thực hiện..." onChange={(content) => onChange(patchScheduleRow(row.id, { content }))} />
          </Labelled>
          <div className="grid grid-cols-2 gap-2">
            <Labelled label={labelOf(1, "Thời gian")}>
              <RichTextEditor compact minHeightPx={38} label={`${labelOf(1, "Thời gian")} — dòng ${i + 1}`} value={row.timeText} placeholder="VD: Từ 13h30 đến 16h30" onChange={(timeText) => onChange(patchScheduleRow(row.id, { timeText }))} />
            </Labelled>
            <Labelled label={labelOf(2, "Địa điểm")}>
              <RichTextEditor compact minHeightPx={38} label={`${labelOf(2, "Địa điểm")} — dòng ${i + 1}`} value={row.location} placeholder="Địa điểm tổ chức" onChange={(location) => onChange(patchScheduleRow(row.id, { location }))} />
            </Labelled>
            {columns.slice(3).map((column) => (
              <Labelled key={column.id} label={column.label}>
                <RichTextEditor compact minHeightPx={38} label={`${column.label} — dòng ${i + 1}`} value={scheduleCell(row, column.id)} onChange={(text) => onChange(setScheduleCell(row.id, column.id, text))} />
              </Labelled>
            ))}
          </div>
        </div>
      ))}
      <AddButton label="+ Thêm dòng lịch trình" onClick={() => onChange(addScheduleRow)} />
    </SwitchedSection>
  );
}

/** A caption over a rich-text editor (the editor's area is not a form control a label can point at). */
function Labelled({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div>
      <span className="mb-1 block text-xs font-medium text-slate-600 dark:text-slate-400">{label}</span>
      {children}
    </div>
  );
}

function PhaseSection({ contract, onChange }: StepScreenProps) {
  return (
    <SwitchedSection
      label="Chia tiến độ nhiều giai đoạn (tự sinh nhiều Biên bản bàn giao)"
      on={contract.useMultiPhase}
      onSwitch={(on) => onChange((c) => ({ ...c, useMultiPhase: on }))}
    >
      {contract.phases.map((phase, i) => (
        <div key={phase.id} data-testid="phase-card" className="space-y-2 rounded-lg border border-slate-200 p-3 dark:border-line-dark">
          <div className="flex items-end gap-2">
            <TextField
              label={`Tên giai đoạn ${i + 1}`}
              className="flex-1"
              value={phase.phaseTitle}
              placeholder={`Giai đoạn ${i + 1}: ...`}
              onChange={(phaseTitle) => onChange(patchPhase(i, { phaseTitle }))}
            />
            <RemoveButton onClick={() => onChange(removePhase(i))} />
          </div>
          <div className="flex flex-wrap gap-2">
            <TextField
              label="Khoảng thời gian"
              className="min-w-0 flex-1 basis-72"
              value={phase.dateRange}
              placeholder="Khoảng thời gian (Từ ngày ... đến ...)"
              onChange={(dateRange) => onChange(patchPhase(i, { dateRange }))}
            />
            <div title="Ngày bàn giao giai đoạn này" className="min-w-0 flex-1 basis-40">
              <DateField label="Ngày bàn giao" value={phase.handoverDate} onChange={(handoverDate) => onChange(patchPhase(i, { handoverDate }))} />
            </div>
          </div>
          <RichTextEditor compact minHeightPx={46} label={`Mô tả công việc — giai đoạn ${i + 1}`} value={phase.summary} placeholder="Mô tả công việc của giai đoạn..." onChange={(summary) => onChange(patchPhase(i, { summary }))} />
          <RichTextEditor compact minHeightPx={64} label={`Hạng mục bàn giao — giai đoạn ${i + 1}`} value={phase.deliverables} placeholder="Danh sách hạng mục bàn giao từng dòng (+ ...)" onChange={(deliverables) => onChange(patchPhase(i, { deliverables }))} />
        </div>
      ))}
      <AddButton label="+ Thêm giai đoạn" onClick={() => onChange(addPhase)} />
    </SwitchedSection>
  );
}

function ScriptSection({ contract, onChange }: StepScreenProps) {
  return (
    <SwitchedSection
      label="Kèm Phụ lục Kịch bản TVC (VOICE | TEXT HIỂN THỊ)"
      on={contract.useScriptAnnex}
      onSwitch={(on) => onChange((c) => ({ ...c, useScriptAnnex: on }))}
    >
      <TextField
        label="Tiêu đề kịch bản"
        value={contract.scriptAnnexTitle}
        placeholder="Tiêu đề kịch bản (VD: KỊCH BẢN: TVC ...)"
        onChange={(scriptAnnexTitle) => onChange((c) => ({ ...c, scriptAnnexTitle }))}
      />
      {contract.scriptRows.map((row, i) => (
        <div key={row.id} data-testid="script-row" className="flex items-start gap-2">
          <div className="grid flex-1 grid-cols-2 gap-2">
            <RichTextEditor compact minHeightPx={46} label={`Lời bình (VOICE) — phân cảnh ${i + 1}`} value={row.voice} placeholder="Lời bình (VOICE)" onChange={(voice) => onChange(patchScriptRow(row.id, { voice }))} />
            <RichTextEditor compact minHeightPx={46} label={`Chữ hiển thị (TEXT HIỂN THỊ) — phân cảnh ${i + 1}`} value={row.displayText} placeholder="Chữ hiển thị (TEXT HIỂN THỊ)" onChange={(displayText) => onChange(patchScriptRow(row.id, { displayText }))} />
          </div>
          <RemoveButton onClick={() => onChange(removeScriptRow(row.id))} />
        </div>
      ))}
      <AddButton label="+ Thêm phân cảnh kịch bản" onClick={() => onChange(addScriptRow)} />
    </SwitchedSection>
  );
}
