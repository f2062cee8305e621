// The item table of the items step: the column panel, one card per item or group row, and the VAT and totals box.
// Cards are memoised and get only their own row's figures, so typing in one row of a long table redraws that row.
// A long table is drawn in pieces when the step opens: the first cards at once, the rest in the moments after.
import { memo, startTransition, useCallback, useEffect, useMemo, useState } from "react";
import { Plus, SlidersHorizontal } from "lucide-react";
import { amountInWords, formatMoney, type ItemTotals } from "../../../calc";
import { effectiveItemColumns, type Contract, type GroupRow, type ItemColumns, type ItemRow, type VatMode } from "../../../model";
import { CheckField, NumberField, RowButtons, SelectField, TextField, inputClass } from "../../../components/fields";
import { RichTextEditor } from "../../../components/RichTextEditor";
import { plainAction, type ChangeHandler } from "../stepScreen";
import {
  addGroup,
  addItem,
  isManual,
  moveItem,
  patchItem,
  removeItem,
  setHideQuantityPrice,
  setItemColumns,
  setManualMode,
  setVatMode,
} from "./items";
import { SectionButton, StepSection } from "./StepSection";

const vatModeOptions = [
  { value: "included", label: "Đơn giá đã bao gồm VAT (Trọn gói)" },
  { value: "excluded_added", label: "Đơn giá chưa VAT — Cộng thêm dòng thuế VAT" },
];
const listedVatRates = [8, 10, 5, 0];
/** The rates offered, with the contract's own among them when it is none of them (a stored 7 prints 7%). */
const vatRateOptions = (own: number) =>
  (listedVatRates.includes(own) ? listedVatRates : [...listedVatRates, own]).map((rate) => ({ value: String(rate), label: `${rate}%` }));

/** A table of up to this many cards is drawn at once; a longer one in pieces of this many. */
const cardsPerPiece = 16;
/** The first piece of a longer table: the cards a tall screen shows, so the step appears at once. */
const firstPiece = 6;

/**
 * How many of `total` rows to draw: a first piece at once, then one more piece after each frame, as work that a
 * keystroke or a click may interrupt, until all are drawn; from then on every row, also one added later.
 */
function useGrowingCount(total: number): number {
  const [limit, setLimit] = useState(() => (total <= cardsPerPiece ? Infinity : firstPiece));
  useEffect(() => {
    if (limit === Infinity) return;
    if (limit >= total) {
      setLimit(Infinity);
      return;
    }
    let timer: ReturnType<typeof setTimeout> | undefined;
    const grow = () => startTransition(() => setLimit((n) => n + cardsPerPiece));
    // After the frame that shows the cards drawn so far.
    const frame = requestAnimationFrame(() => (timer = setTimeout(grow, 0)));
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [limit, total]);
  return Math.min(limit, total);
}

export function ItemTable({ contract, totals, onChange }: { contract: Contract; totals: ItemTotals; onChange: ChangeHandler }) {
  const [panelOpen, setPanelOpen] = useState(false);
  const { itemColumns, itemColumnTitle } = contract;
  const columns = useMemo(() => effectiveItemColumns({ itemColumns, itemColumnTitle }), [itemColumns, itemColumnTitle]);
  const items = contract.items;
  const drawn = useGrowingCount(items.length);
  // The section's buttons are drawn again only when the column panel opens or closes, not on every key in a card.
  const action = useMemo(
    () => (
      <div className="flex flex-wrap justify-end gap-2">
        <button
          type="button"
          title="Tùy chỉnh tên cột & bật/tắt từng cột riêng lẻ"
          aria-expanded={panelOpen}
          onClick={() => setPanelOpen((open) => !open)}
          className="flex items-center gap-1.5 rounded-lg border border-slate-300 px-2.5 py-1.5 text-xs font-medium text-slate-700 hover:bg-slate-50 dark:border-line-dark dark:text-slate-300 dark:hover:bg-hover-dark"
        >
          <SlidersHorizontal size={13} aria-hidden="true" />
          Tùy chỉnh cột
        </button>
        <SectionButton icon={<Plus size={13} />} label="Thêm nhóm (I, II...)" onClick={() => onChange(addGroup)} />
        <SectionButton icon={<Plus size={13} />} label="Thêm hạng mục" onClick={() => onChange(addItem)} />
      </div>
    ),
    [panelOpen, onChange],
  );
  return (
    <StepSection title="Bảng thành phần hợp đồng & Đơn giá (Soạn thảo như Word)" action={action}>
      {panelOpen && <ColumnPanel columns={columns} onChange={onChange} />}
      <div className="space-y-3" data-testid="item-cards">
        {items.slice(0, drawn).map((item, index) => {
          const row = totals.rows[index];
          const common = { first: index === 0, last: index === items.length - 1, amount: row?.amount ?? 0, onChange };
          return item.isGroupHeader === true ? (
            <GroupCard key={item.id} group={item} displayStt={row?.displayStt ?? ""} {...common} />
          ) : (
            <ItemCard key={item.id} item={item} displayStt={row?.displayStt ?? ""} columns={columns} {...common} />
          );
        })}
      </div>
      <VatBox contract={contract} totals={totals} onChange={onChange} />
    </StepSection>
  );
}

function ColumnPanel({ columns, onChange }: { columns: ItemColumns; onChange: ChangeHandler }) {
  const set = (patch: Partial<ItemColumns>) => onChange(setItemColumns(patch));
  const switchable: [string, keyof ItemColumns, keyof ItemColumns][] = [
    ["Cột ĐVT", "showUnit", "unitLabel"],
    ["Cột Số lượng", "showQuantity", "quantityLabel"],
    ["Cột Đơn giá", "showUnitPrice", "unitPriceLabel"],
    ["Cột Thành tiền", "showAmount", "amountLabel"],
    ["Cột Ghi chú (trên HĐ)", "showNote", "noteLabel"],
  ];
  return (
    <div data-testid="column-panel" className="mb-3 rounded-lg border border-blue-200 bg-blue-50/50 p-3 dark:border-line-dark dark:bg-white/5">
      <h4 className="mb-2 text-xs font-semibold text-slate-700 dark:text-slate-200">
        Tùy chỉnh tên tiêu đề & bật/tắt hiển thị từng cột
      </h4>
      <div className="grid grid-cols-2 gap-3">
        <TextField label="Cột STT" value={columns.sttLabel} onChange={(sttLabel) => set({ sttLabel })} />
        <TextField label="Cột Nội dung" value={columns.contentLabel} onChange={(contentLabel) => set({ contentLabel })} />
        {switchable.map(([label, showKey, labelKey]) => (
          <div key={showKey} className="col-span-2 flex items-end gap-2">
            <CheckField
              label={label}
              className="mb-2 w-44 shrink-0"
              checked={columns[showKey] === true}
              onChange={(on) => set({ [showKey]: on })}
            />
            <TextField
              label={`Tên ${label}`}
              className="flex-1"
              value={columns[labelKey] as string}
              disabled={columns[showKey] !== true}
              onChange={(text) => set({ [labelKey]: text })}
            />
          </div>
        ))}
      </div>
    </div>
  );
}

interface RowCardProps {
  displayStt: string;
  amount: number;
  first: boolean;
  last: boolean;
  onChange: ChangeHandler;
}

const GroupCard = memo(function GroupCard({ group, displayStt, amount, first, last, onChange }: RowCardProps & { group: GroupRow }) {
  const patch = (change: Partial<GroupRow>) => onChange(patchItem(group.id, change));
  return (
    <div data-testid="group-card" className="offscreen-card flex flex-wrap items-end gap-2 rounded-lg border border-amber-300 bg-amber-50 p-3 dark:border-amber-500/40 dark:bg-amber-500/10">
      <TextField
        label="Số nhóm"
        className="w-20 shrink-0"
        value={group.groupRoman || displayStt}
        onChange={(groupRoman) => patch({ groupRoman })}
      />
      {/* The sum and the buttons go under the name where the card is too narrow for all in one line. */}
      <TextField
        label="Tên nhóm"
        className="min-w-0 flex-1 basis-48"
        value={group.title}
        placeholder="Tên nhóm (VD: VISUAL, VIDEO, TRAILER)"
        onChange={(title) => patch({ title })}
      />
      <div className="mb-2 ml-auto shrink-0 whitespace-nowrap text-sm font-semibold text-amber-800 dark:text-amber-300" data-testid="group-sum">
        {formatMoney(amount)} đ
      </div>
      <RowButtons
        first={first}
        last={last}
        onUp={() => onChange(moveItem(group.id, -1))}
        onDown={() => onChange(moveItem(group.id, 1))}
        onRemove={() => onChange(removeItem(group.id))}
      />
    </div>
  );
});

const ItemCard = memo(function ItemCard({
  item,
  displayStt,
  amount,
  columns,
  first,
  last,
  onChange,
}: RowCardProps & { item: ItemRow; columns: ItemColumns }) {
  const manual = isManual(item);
  const hidden = item.hideQuantityPrice === true;
  // Each part of the card is drawn again only when what it shows changes: a key in the unit price redraws the
  // figures, not the title, the row's buttons, the description's editor with its toolbar or the check box.
  const { id, specs, title, unit, quantity, unitPrice, manualAmount, note } = item;
  const { unitLabel, quantityLabel, unitPriceLabel, amountLabel, showNote, noteLabel } = columns;
  const patch = useCallback((change: Partial<ItemRow>) => onChange(patchItem(id, change)), [id, onChange]);
  const head = useMemo(
    () => (
      <div className="flex items-end gap-2">
        <span
          data-testid="item-stt"
          className="mb-2 flex h-7 min-w-7 shrink-0 items-center justify-center rounded-full bg-blue-100 px-1.5 text-xs font-bold text-blue-700 dark:bg-blue-500/20 dark:text-blue-300"
        >
          {displayStt}
        </span>
        <TextField
          label="Tiêu đề hạng mục"
          className="min-w-0 flex-1"
          wrap
          value={title}
          placeholder="Tiêu đề hạng mục / sản phẩm / dịch vụ (để trống nếu chỉ nhập mô tả)"
          onChange={(title) => patch({ title })}
        />
        <RowButtons
          first={first}
          last={last}
          onUp={() => onChange(moveItem(id, -1))}
          onDown={() => onChange(moveItem(id, 1))}
          onRemove={() => onChange(removeItem(id))}
        />
      </div>
    ),
    [displayStt, title, first, last, id, patch, onChange],
  );
  const specsLabel = `Mô tả chi tiết: ${title.trim() || "hạng mục"}`;
  const specsEditor = useMemo(
    () => (
      <RichTextEditor
        value={specs}
        label={specsLabel}
        minHeightPx={64}
        placeholder="Mô tả chi tiết / thông số kỹ thuật (bôi đậm, in nghiêng, gạch chân, xuống dòng như Word...)"
        onChange={(specs) => patch({ specs })}
      />
    ),
    [specs, specsLabel, patch],
  );
  const unitField = useMemo(
    () => <TextField label={unitLabel} value={unit} placeholder="Gói / Cái" onChange={(unit) => patch({ unit })} />,
    [unitLabel, unit, patch],
  );
  const quantityField = useMemo(
    () => (
      <NumberField label={quantityLabel} value={quantity} min={0} disabled={hidden} onChange={(quantity) => patch({ quantity })} />
    ),
    [quantityLabel, quantity, hidden, patch],
  );
  const priceField = useMemo(
    () => (
      <NumberField
        label={`${unitPriceLabel} (VNĐ)`}
        value={unitPrice}
        min={0}
        step={1000}
        disabled={hidden}
        onChange={(unitPrice) => patch({ unitPrice })}
      />
    ),
    [unitPriceLabel, unitPrice, hidden, patch],
  );
  const hideCheck = useMemo(
    () => (
      <CheckField
        label="Để trống ô SL & Đơn giá (chỉ hiện Thành tiền trọn gói)"
        checked={hidden}
        onChange={(hide) => onChange(setHideQuantityPrice(id, hide))}
      />
    ),
    [hidden, id, onChange],
  );
  const noteField = useMemo(
    () =>
      showNote && (
        <TextField label={noteLabel} value={note} placeholder="Ghi chú riêng dòng này..." onChange={(note) => patch({ note })} />
      ),
    [showNote, noteLabel, note, patch],
  );
  return (
    <div data-testid="item-card" className="offscreen-card @container space-y-2 rounded-lg border border-slate-200 p-3 dark:border-line-dark">
      {head}
      {specsEditor}
      {/* Two figures a row in a narrow card, four where a ten-digit price and a twelve-digit amount fit beside
          the unit and the quantity. */}
      <div className="grid grid-cols-2 gap-2 @min-[32rem]:grid-cols-[minmax(0,0.75fr)_minmax(0,1fr)_minmax(0,1.1fr)_minmax(0,1.25fr)]">
        {unitField}
        {quantityField}
        {priceField}
        <div>
          {manual ? (
            <NumberField label={amountLabel} value={manualAmount} min={0} step={1000} onChange={(manualAmount) => patch({ manualAmount })} />
          ) : (
            <>
              <span className="mb-1 block text-xs font-medium text-slate-600 dark:text-slate-400">{amountLabel}</span>
              <output data-testid="item-amount" className={`${inputClass} block bg-slate-50 font-semibold dark:bg-white/5`}>
                {formatMoney(amount)}
              </output>
            </>
          )}
          <button
            type="button"
            title="Chuyển giữa tự tính (SL × Đơn giá) và tự nhập Thành tiền riêng"
            onClick={() => onChange(setManualMode(id, !manual), plainAction)}
            className="mt-1 text-[11px] font-medium text-blue-600 hover:underline dark:text-blue-400"
          >
            {manual ? "Đang nhập tay (Bấm tự tính)" : "Nhập tay riêng"}
          </button>
        </div>
      </div>
      {hideCheck}
      {noteField}
    </div>
  );
});

function VatBox({ contract, totals, onChange }: { contract: Contract; totals: ItemTotals; onChange: ChangeHandler }) {
  const { vatMode, vatRate, vatNoteText } = contract;
  const added = vatMode === "excluded_added";
  // The fields are drawn again only when they change, not with the totals on every key in the table.
  const fields = useMemo(
    () => (
      <div className="grid grid-cols-2 gap-3">
        <SelectField
          label="Cách tính thuế VAT"
          className="col-span-2"
          value={vatMode}
          options={vatModeOptions}
          onChange={(mode) => onChange(setVatMode(mode as VatMode), plainAction)}
        />
        {added && (
          <SelectField
            label="Thuế suất (%)"
            value={String(vatRate)}
            options={vatRateOptions(vatRate)}
            onChange={(rate) => onChange((c) => ({ ...c, vatRate: Number(rate) }), plainAction)}
          />
        )}
        <TextField
          label="Dòng ghi chú thuế dưới bảng"
          className="col-span-2"
          value={vatNoteText}
          onChange={(vatNoteText) => onChange((c) => ({ ...c, vatNoteText }))}
        />
      </div>
    ),
    [added, vatMode, vatRate, vatNoteText, onChange],
  );
  return (
    <div className="mt-4 space-y-3 rounded-lg border border-slate-200 bg-slate-50 p-3 dark:border-line-dark dark:bg-white/5">
      {fields}
      <dl data-testid="items-totals" className="space-y-1 text-sm">
        {added && (
          <>
            <TotalLine label="Tổng cộng (Chưa VAT):" value={`${formatMoney(totals.subtotalBeforeVat)} đồng`} />
            <TotalLine label={`Thuế VAT (${vatRate}%):`} value={`${formatMoney(totals.vatAmount)} đồng`} />
          </>
        )}
        <TotalLine strong label="TỔNG GIÁ TRỊ HỢP ĐỒNG:" value={`${formatMoney(totals.grandTotal)} đồng`} />
        <div>
          <dd className="italic text-slate-600 dark:text-slate-400">Bằng chữ: {amountInWords(totals.grandTotal)}</dd>
        </div>
      </dl>
    </div>
  );
}

function TotalLine({ label, value, strong }: { label: string; value: string; strong?: boolean }) {
  return (
    <div className={`flex justify-between gap-3 ${strong ? "font-bold text-blue-700 dark:text-blue-300" : ""}`}>
      <dt>{label}</dt>
      <dd>{value}</dd>
    </div>
  );
}

