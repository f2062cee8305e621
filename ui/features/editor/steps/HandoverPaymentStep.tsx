// Step "handover": the handover record's wording, e-mail and links; the competitive quotations with their prices;
// the advance payment request and the payment proposal to the client's leadership.
import type { ReactNode } from "react";
import { FileSpreadsheet, Link2, Plus, Receipt, Sparkles, Trash2 } from "lucide-react";
import { builtInRecipientTitle, type CompetitiveQuote, type Contract, type PaymentAdvance, type PaymentProposal } from "../../../model";
import { DateField, DateInput, IconButton, NumberField, SelectField, TextField, inputClass } from "../../../components/fields";
import { RichTextEditor } from "../../../components/RichTextEditor";
import { useStore } from "../../../store/react";
import { setContractField, useContractLists, type StepScreenProps } from "../stepScreen";
import { toolButtonClass } from "../looks";
import {
  addCompetitiveQuote,
  addHandoverLink,
  addOpinionSection,
  chooseQuoteVendor,
  editOpinionSection,
  handoverIntroVerbOptions,
  patchHandoverLink,
  patchQuote,
  priceLineLabel,
  pricedItems,
  quoteTotalLine,
  removeHandoverLink,
  removeOpinionSection,
  removeQuote,
  setAdvanceField,
  setProposalField,
  setQuotePrice,
  setSharedPaperField,
  settlementLine,
  shownGoverningAgency,
  shownOpinionSections,
  shownProposalText,
  shownQuotePrice,
  suggestionNotice,
  suggestionPercent,
  suggestQuotePrices,
  type QuoteTotalLine,
} from "./handover";
import { SectionButton, StepSection } from "./StepSection";

const subLabelClass = "mb-1 block text-xs font-medium text-slate-600 dark:text-slate-400";
const toneClass: Record<QuoteTotalLine["tone"], string> = {
  above: "text-emerald-600 dark:text-emerald-400",
  notAbove: "text-amber-600 dark:text-amber-400",
};

/** A field whose placeholder says what it holds: the placeholder is its accessible name too. */
function BareInput({ value, placeholder, name, onChange }: { value: string; placeholder?: string; name?: string; onChange: (text: string) => void }) {
  return (
    <input
      type="text"
      value={value ?? ""}
      placeholder={placeholder}
      aria-label={name ?? placeholder}
      className={`${inputClass} min-w-0`}
      onChange={(e) => onChange(e.target.value)}
    />
  );
}

/** A small heading of a list inside a section, with its add button. */
function ListHeading({ title, add, onAdd }: { title: string; add: string; onAdd: () => void }) {
  return (
    <div className="flex items-center justify-between gap-3">
      <span className={subLabelClass}>{title}</span>
      <button type="button" onClick={onAdd} className="shrink-0 text-xs font-semibold text-blue-600 hover:underline dark:text-blue-400">
        {add}
      </button>
    </div>
  );
}

export function HandoverPaymentStep(props: StepScreenProps) {
  const { contract, onChange } = useContractLists(props);
  return (
    <div className="space-y-4">
      <HandoverSection contract={contract} onChange={onChange} />
      <QuotesSection contract={contract} onChange={onChange} />
      <PaymentSection contract={contract} onChange={onChange} />
    </div>
  );
}

function HandoverSection({ contract, onChange }: StepScreenProps) {
  const verb = contract.handoverIntroVerb ?? "";
  // A wording stored by other means stays choosable rather than being shown as another one.
  const verbOptions = handoverIntroVerbOptions.some((o) => o.value === verb)
    ? handoverIntroVerbOptions
    : [...handoverIntroVerbOptions, { value: verb, label: verb }];
  const links = contract.handoverLinks ?? [];
  return (
    <StepSection title="1. THÔNG TIN BIÊN BẢN BÀN GIAO" icon={<Link2 size={15} aria-hidden="true" />}>
      <div className="space-y-3">
        <SelectField
          label="Cụm mô tả hành động bàn giao"
          value={verb}
          options={verbOptions}
          onChange={(value) => onChange(setContractField("handoverIntroVerb", value))}
        />
        <TextField
          label="Email nhận bàn giao file (để trống nếu giao trực tiếp)"
          value={contract.handoverEmail}
          placeholder="VD: phongtruyenthong@example.com"
          onChange={(value) => onChange(setContractField("handoverEmail", value))}
        />
        <div className="space-y-2" data-testid="handover-links">
          <ListHeading
            title="Danh sách Link bàn giao sản phẩm (Drive / Ảnh / Video / Website)"
            add="+ Thêm link"
            onAdd={() => onChange(addHandoverLink())}
          />
          {links.map((link) => (
            <div key={link.id} className="flex items-center gap-2" data-testid="handover-link">
              <div className="w-2/5">
                <BareInput
                  value={link.label}
                  placeholder="Nhãn (VD: Link TVC)"
                  onChange={(label) => onChange(patchHandoverLink(link.id, { label }))}
                />
              </div>
              <div className="flex-1">
                <BareInput
                  value={link.url}
                  name="Địa chỉ link"
                  placeholder="https://drive.google.com/..."
                  onChange={(url) => onChange(patchHandoverLink(link.id, { url }))}
                />
              </div>
              <IconButton title="Xóa link" icon={Trash2} tone="danger" onClick={() => onChange(removeHandoverLink(link.id))} />
            </div>
          ))}
        </div>
        <TextField
          label="Câu cam kết cuối Biên bản bàn giao"
          rows={2}
          value={contract.handoverFooterNote}
          onChange={(value) => onChange(setContractField("handoverFooterNote", value))}
        />
      </div>
    </StepSection>
  );
}

function QuotesSection({ contract, onChange }: StepScreenProps) {
  const quotes = contract.competitiveQuotes ?? [];
  return (
    <StepSection
      title={`2. BÁO GIÁ CẠNH TRANH (${quotes.length} đơn vị đối chiếu)`}
      icon={<FileSpreadsheet size={15} aria-hidden="true" />}
      action={<SectionButton icon={<Plus size={13} />} label="Thêm đơn vị" onClick={() => onChange(addCompetitiveQuote())} />}
    >
      <p className="mb-3 text-xs text-slate-500 dark:text-slate-400">
        Toàn bộ danh mục hạng mục, tên gói thầu, ngày &amp; địa điểm bàn giao được tự động đồng bộ từ Hợp đồng — chỉ cần chọn
        nhà thầu đối chiếu và nhập đơn giá.
      </p>
      <div className="space-y-3">
        {quotes.map((quote, index) => (
          <QuoteCard
            key={quote.id}
            contract={contract}
            quote={quote}
            index={index}
            deletable={quotes.length > 1}
            onChange={onChange}
          />
        ))}
      </div>
    </StepSection>
  );
}

function QuoteCard({
  contract,
  quote,
  index,
  deletable,
  onChange,
}: StepScreenProps & { quote: CompetitiveQuote; index: number; deletable: boolean }) {
  const directory = useStore((s) => s.workspace.partyBDirectory);
  const percent = suggestionPercent(index);
  const set = (patch: Partial<Omit<CompetitiveQuote, "id">>) => onChange(patchQuote(quote.id, patch));
  const chosen = directory.some((p) => p.id === quote.partyBId) ? (quote.partyBId as string) : "";
  const items = pricedItems(contract);
  const total = quoteTotalLine(contract, quote);
  const text = (key: "vendorName" | "vendorAddress" | "vendorTaxCode" | "vendorRepName" | "vendorRepTitle", placeholder: string) => (
    <BareInput value={quote[key]} placeholder={placeholder} onChange={(value) => set({ [key]: value })} />
  );

  return (
    <div className="rounded-lg border border-slate-200 p-3 dark:border-line-dark" data-testid="quote-card" data-quote-id={quote.id}>
      <div className="mb-2 flex items-center gap-2">
        <span className="flex-1 text-sm font-semibold text-slate-800 dark:text-slate-100">Báo giá cạnh tranh #{index + 1}</span>
        <button
          type="button"
          title="Tự gợi ý giá cao hơn Bên B trúng thầu và làm tròn đẹp"
          className={toolButtonClass}
          onClick={() => onChange(suggestQuotePrices(quote.id, percent), { done: suggestionNotice(percent) })}
        >
          <Sparkles size={13} aria-hidden="true" />
          Gợi ý +{percent}%
        </button>
        {deletable && <IconButton title="Xóa đơn vị" icon={Trash2} tone="danger" onClick={() => onChange(removeQuote(quote.id))} />}
      </div>
      <select
        aria-label="Chọn từ Danh bạ"
        value={chosen}
        className={`${inputClass} mb-2`}
        onChange={(e) => {
          const updater = chooseQuoteVendor(quote.id, directory, e.target.value);
          if (updater) onChange(updater);
        }}
      >
        <option value="">-- Chọn từ Danh bạ --</option>
        {directory.map((entry) => (
          <option key={entry.id} value={entry.id}>
            {entry.name}
          </option>
        ))}
      </select>

      <div className="grid grid-cols-2 gap-2">
        <div className="col-span-2">{text("vendorName", "Tên Công ty báo giá cạnh tranh")}</div>
        <div className="col-span-2">{text("vendorAddress", "Địa chỉ")}</div>
        {text("vendorTaxCode", "Mã số thuế")}
        <DateInput aria-label="Ngày báo giá" value={quote.quoteDate} onChange={(quoteDate) => set({ quoteDate })} />
        <select
          aria-label="Danh xưng người đại diện"
          value={quote.vendorSalutation}
          className={inputClass}
          onChange={(e) => set({ vendorSalutation: e.target.value })}
        >
          {[...new Set(["Ông", "Bà", quote.vendorSalutation])].map((s) => (
            <option key={s} value={s}>
              {s}
            </option>
          ))}
        </select>
        {text("vendorRepName", "Người đại diện")}
        <div className="col-span-2">{text("vendorRepTitle", "Chức vụ")}</div>
      </div>

      {items.length > 0 && (
        <div className="mt-3 space-y-2 border-t border-slate-200 pt-3 dark:border-line-dark" data-testid="quote-prices">
          <span className={subLabelClass}>Đơn giá báo giá cạnh tranh (để trống = lấy theo giá HĐ chính)</span>
          {items.map((item, position) => (
            <NumberField
              key={item.id}
              label={priceLineLabel(position + 1, item)}
              value={shownQuotePrice(quote, item)}
              step={100_000}
              onChange={(price) => onChange(setQuotePrice(quote.id, item.id, price))}
              onClear={() => onChange(setQuotePrice(quote.id, item.id, null))}
            />
          ))}
          <div className="flex items-baseline justify-between gap-2 text-sm" data-testid="quote-total">
            <span className="font-medium text-slate-700 dark:text-slate-300">Tổng báo giá này:</span>
            <span className={`font-semibold ${toneClass[total.tone]}`} data-tone={total.tone}>
              {total.text}
            </span>
          </div>
        </div>
      )}
    </div>
  );
}

function PaymentSection({ contract, onChange }: StepScreenProps) {
  const advance = contract.paymentAdvance;
  const settlement = settlementLine(contract);
  const advanceText = (key: "fundingSource" | "unitHeadName" | "paymentAccountantName" | "chiefAccountantName", label: string) => (
    <TextField label={label} value={advance[key]} onChange={(value) => onChange(setAdvanceField(key, value))} />
  );
  const advanceNumber = (key: "previousAdvanceRemaining" | "currentAdvanceAmount", label: string) => (
    <NumberField label={label} value={advance[key]} onChange={(value) => onChange(setAdvanceField(key, value))} />
  );
  const shared = (field: "requesterName" | "department" | "departmentHeadName", key: keyof PaymentAdvance, label: string) => (
    <TextField label={label} value={advance[key] as string} onChange={(value) => onChange(setSharedPaperField(field, value))} />
  );

  return (
    <StepSection
      title="3. GIẤY ĐỀ NGHỊ THANH TOÁN TẠM ỨNG & PHIẾU TRÌNH THANH TOÁN"
      icon={<Receipt size={15} aria-hidden="true" />}
    >
      <div className="grid grid-cols-2 gap-3">
        {shared("requesterName", "requesterName", "Họ tên người đề nghị thanh toán")}
        {shared("department", "department", "Phòng / Bộ phận")}
        <DateField
          label="Ngày lập Giấy đề nghị thanh toán"
          value={advance.documentDate}
          onChange={(value) => onChange(setAdvanceField("documentDate", value))}
        />
        {advanceText("fundingSource", "Nguồn kinh phí")}
        {advanceNumber("previousAdvanceRemaining", "Tạm ứng kỳ trước chưa chi hết (VNĐ)")}
        {advanceNumber("currentAdvanceAmount", "Số tạm ứng kỳ này (VNĐ)")}
        <div
          className="col-span-2 flex flex-wrap gap-x-4 rounded-lg bg-slate-50 px-3 py-2 text-sm dark:bg-white/5"
          data-testid="settlement-line"
        >
          <span className="font-medium text-slate-800 dark:text-slate-100">{settlement.requested}</span>
          <span
            className={
              settlement.balance.tone === "surplus" ? "text-blue-600 dark:text-blue-400" : "text-emerald-600 dark:text-emerald-400"
            }
          >
            {settlement.balance.label}
            <b>{settlement.balance.amount}</b>
          </span>
        </div>
        {shared("departmentHeadName", "departmentHeadName", "Lãnh đạo phòng")}
        {advanceText("unitHeadName", "Thủ trưởng đơn vị")}
        {advanceText("paymentAccountantName", "Kế toán thanh toán")}
        {advanceText("chiefAccountantName", "Kế toán trưởng")}
      </div>
      <ProposalBox contract={contract} onChange={onChange} />
    </StepSection>
  );
}

type ProposalTextKey = {
  [K in keyof PaymentProposal]-?: PaymentProposal[K] extends string ? K : never;
}[keyof PaymentProposal];

function RichField({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="col-span-2">
      <span className={subLabelClass}>{label}</span>
      {children}
    </div>
  );
}

const sideBySide = "col-span-2 @min-[32rem]:col-span-1";

function ProposalBox({ contract, onChange }: { contract: Contract; onChange: StepScreenProps["onChange"] }) {
  const text = (key: ProposalTextKey, label: string, placeholder?: string, className = "col-span-2") => (
    <TextField
      label={label}
      className={className}
      value={shownProposalText(contract, key)}
      placeholder={placeholder}
      onChange={(value) => onChange(setProposalField(key, value))}
    />
  );
  const rich = (key: "introText" | "contentDetailsHtml", label: string, placeholder: string) => (
    <RichField label={label}>
      <RichTextEditor
        value={shownProposalText(contract, key)}
        placeholder={placeholder}
        label={label}
        minHeightPx={48}
        compact
        onChange={(markup) => onChange(setProposalField(key, markup))}
      />
    </RichField>
  );
  const headings = shownOpinionSections(contract);

  return (
    <div className="@container mt-4 rounded-lg border border-blue-200 bg-blue-50/40 p-3 dark:border-blue-500/30 dark:bg-blue-500/5" data-testid="proposal-box">
      <h4 className="mb-3 text-xs font-semibold text-blue-700 dark:text-blue-300">
        Thông tin Phiếu trình (theo đúng mẫu Phiếu trình cơ quan)
      </h4>
      <div className="grid grid-cols-2 gap-3">
        <TextField
          label="Cơ quan chủ quản (góc trên trái)"
          value={shownGoverningAgency(contract)}
          onChange={(value) => onChange(setProposalField("governingAgency", value))}
        />
        <DateField
          label="Ngày lập Phiếu trình"
          value={contract.paymentProposal.proposalDate}
          onChange={(value) => onChange(setProposalField("proposalDate", value))}
        />
        {text(
          "subjectOverride",
          "Tiêu đề dưới chữ PHIẾU TRÌNH (để trống = tự lấy theo Đối tượng HĐ)",
          "VD: Gia hạn tên miền... hoặc Thanh toán dịch vụ...",
        )}
        {text("recipientTitle", "Kính trình", "VD: " + builtInRecipientTitle)}
        {/* Side by side where the example of the time shows whole, else one under the other. */}
        {text("timeLabel", "Nhãn dòng thời gian", "Thời gian thực hiện / Thời gian gia hạn", sideBySide)}
        {text("timeValueOverride", "Giá trị thời gian (để trống = lấy từ HĐ)", "VD: 23/8/2026 – 23/8/2027 (1 năm)", sideBySide)}
        {rich(
          "introText",
          "Đoạn dẫn mở đầu (để trống = tự ghép theo phòng & nội dung hợp đồng)",
          "Thực hiện chỉ đạo của Lãnh đạo Trung tâm về việc ...",
        )}
        {rich(
          "contentDetailsHtml",
          "Chi tiết mục Nội dung thực hiện (để trống = tự điền theo tên gói thầu)",
          "- Về nội dung: ...",
        )}
        {text("departmentHeadTitle", "Chức danh người duyệt phòng (trái)", undefined, "")}
        {text("costLeadIn", "Dòng dẫn bảng chi phí", undefined, "")}
        {text("closingText", "Câu kết kính trình")}
        <div className="col-span-2 space-y-2" data-testid="opinion-sections">
          <ListHeading
            title="Các mục Ý KIẾN LÃNH ĐẠO cuối Phiếu trình"
            add="+ Thêm mục ý kiến"
            onAdd={() => onChange(addOpinionSection())}
          />
          {headings.map((heading, index) => (
            <div key={index} className="flex items-center gap-2" data-testid="opinion-section">
              <div className="flex-1">
                <BareInput
                  value={heading}
                  name={`Mục ý kiến ${index + 1}`}
                  onChange={(value) => onChange(editOpinionSection(index, value))}
                />
              </div>
              <IconButton title="Xóa mục ý kiến" icon={Trash2} tone="danger" onClick={() => onChange(removeOpinionSection(index))} />
            </div>
          ))}
        </div>
      </div>
    </div>
  );
}
