// The clauses step: the clause set, the payment and form fields of Articles 5 and 6, Articles 3 to 10 and the
// extra articles.
import { Plus } from "lucide-react";
import { copiesCountOf } from "../../../calc";
import { defaultArticle3Title, defaultArticle4Title, type ClauseSet, type Contract } from "../../../model";
import { RichTextEditor } from "../../../components/RichTextEditor";
import { NumberField, RowButtons, TextField } from "../../../components/fields";
import {
  addExtraArticle,
  articleBodyText,
  copiesFallback,
  extraArticleNumber,
  moveExtraArticle,
  removeExtraArticle,
  setArticleBody,
  setClauseText,
  setCopiesCount,
  switchClauseSet,
  updateExtraArticle,
  type ArticleBodyKey,
  type ClauseTextKey,
  type ContractUpdater,
} from "./clauseUpdates";

export interface ClauseEditorProps {
  contract: Contract;
  onChange: (updater: ContractUpdater) => void;
}

const setCards: { set: ClauseSet; title: string; line: string }[] = [
  { set: "9_clauses", title: "Bộ 9 Điều (Gọn nhẹ)", line: "Đ7 Đơn phương chấm dứt · Đ8 Tranh chấp · Đ9 Hiệu lực" },
  {
    set: "10_clauses",
    title: "Bộ 10 Điều (Đầy đủ — Chuẩn mới)",
    line: "Đ7 Phạt vi phạm 10% & Hủy 12h · Đ8 Tranh chấp · Đ9 Bất khả kháng · Đ10 Hiệu lực",
  },
];

const inputClass =
  "w-full rounded-lg border border-slate-300 bg-white px-3 py-1.5 text-sm text-slate-900 outline-none focus:border-blue-500 focus:ring-2 focus:ring-blue-500/20 dark:border-line-dark dark:bg-panel-dark dark:text-ink-dark";
const labelClass = "mb-1 block text-xs font-medium text-slate-600 dark:text-slate-400";
const boxClass = "rounded-xl border border-slate-200 bg-white p-4 dark:border-line-dark dark:bg-panel-dark";

export function ClauseEditor({ contract, onChange }: ClauseEditorProps) {
  const c = contract.clauses;
  const ten = c.clauseSet === "10_clauses";
  const extras = c.extraArticles ?? [];
  const text = (key: ClauseTextKey) => (value: string) => onChange(setClauseText(key, value));

  const article = (
    number: number,
    titleKey: ClauseTextKey,
    title: string,
    bodyKey: ArticleBodyKey,
    body: readonly string[],
    minHeightPx: number,
  ) => (
    <section className={boxClass} data-article={number}>
      <div className="mb-2 flex items-center gap-2">
        <span className="shrink-0 text-sm font-bold text-slate-800 dark:text-ink-dark">Điều {number}.</span>
        <input className={inputClass} value={title} onChange={(e) => text(titleKey)(e.target.value)} aria-label={`Tên Điều ${number}`} />
      </div>
      <RichTextEditor
        value={articleBodyText(body)}
        onChange={(markup) => onChange(setArticleBody(bodyKey, markup))}
        label={`Nội dung Điều ${number}. ${title}`}
        minHeightPx={minHeightPx}
      />
    </section>
  );

  return (
    <div className="flex flex-col gap-4">
      <div className="grid grid-cols-2 gap-3" role="group" aria-label="Bộ điều khoản">
        {setCards.map((card) => (
          <button
            key={card.set}
            type="button"
            data-clause-set={card.set}
            aria-pressed={c.clauseSet === card.set}
            onClick={() => onChange(switchClauseSet(card.set))}
            className={`rounded-xl border-2 p-3 text-left transition-colors ${
              c.clauseSet === card.set
                ? "border-blue-500 bg-blue-50 dark:bg-blue-500/10"
                : "border-slate-200 bg-white hover:border-slate-300 dark:border-line-dark dark:bg-panel-dark"
            }`}
          >
            <div className="text-sm font-bold text-slate-800 dark:text-ink-dark">{card.title}</div>
            <div className="mt-1 text-xs text-slate-500 dark:text-slate-400">{card.line}</div>
          </button>
        ))}
      </div>

      <section className={boxClass}>
        <h3 className="mb-3 text-sm font-bold text-slate-800 dark:text-ink-dark">Điều 5 &amp; Điều 6 — Thanh toán &amp; Loại hợp đồng</h3>
        <div className="grid grid-cols-1 gap-3 md:grid-cols-3">
          <TextField label="Tạm ứng" value={c.advancePaymentText} onChange={text("advancePaymentText")} />
          <TextField label="Loại hợp đồng (Điều 6)" value={c.contractFormLabel} onChange={text("contractFormLabel")} />
          <NumberField
            label="Số bộ hợp đồng lập"
            value={copiesCountOf(c.copiesCount)}
            fallback={copiesFallback}
            min={2}
            max={10}
            step={1}
            onChange={(count) => onChange(setCopiesCount(count))}
          />
        </div>
        <div className="mt-3">
          <span className={labelClass}>Phương thức thanh toán (Điều 5.3)</span>
          <RichTextEditor value={c.paymentMethodText} onChange={text("paymentMethodText")} label="Phương thức thanh toán (Điều 5.3)" minHeightPx={52} compact />
        </div>
      </section>

      {article(3, "article3Title", c.article3Title ?? defaultArticle3Title, "article3PartyA", c.article3PartyA, 96)}
      {article(4, "article4Title", c.article4Title ?? defaultArticle4Title, "article4PartyB", c.article4PartyB, 110)}
      {article(7, "article7Title", c.article7Title, "article7Body", c.article7Body, 74)}
      {article(8, "article8Title", c.article8Title, "article8Body", c.article8Body, 70)}
      {article(9, "article9Title", c.article9Title, "article9Body", c.article9Body, ten ? 110 : 60)}
      {ten && article(10, "article10Title", c.article10Title, "article10Body", c.article10Body, 56)}

      {extras.map((extra, index) => {
        const number = extraArticleNumber(c.clauseSet, index);
        return (
          <section key={extra.id} className={boxClass} data-article={number}>
            <div className="mb-2 flex items-center gap-2">
              <span className="shrink-0 text-sm font-bold text-slate-800 dark:text-ink-dark">Điều {number}.</span>
              <input
                className={inputClass}
                value={extra.title}
                aria-label={`Tên Điều ${number}`}
                onChange={(e) => onChange(updateExtraArticle(index, { title: e.target.value }))}
              />
              <RowButtons
                onUp={() => onChange(moveExtraArticle(index, -1))}
                onDown={() => onChange(moveExtraArticle(index, 1))}
                onRemove={() => onChange(removeExtraArticle(index))}
                first={index === 0}
                last={index === extras.length - 1}
              />
            </div>
            <RichTextEditor
              value={extra.bodyHtml}
              onChange={(markup) => onChange(updateExtraArticle(index, { bodyHtml: markup }))}
              label={`Nội dung Điều ${number}. ${extra.title}`}
              placeholder="Nhập nội dung điều khoản bổ sung..."
              minHeightPx={68}
            />
          </section>
        );
      })}

      <button
        type="button"
        onClick={() => onChange(addExtraArticle())}
        className="flex items-center justify-center gap-2 rounded-xl border-2 border-dashed border-slate-300 px-4 py-2.5 text-sm font-semibold text-slate-600 hover:border-blue-400 hover:text-blue-600 dark:border-line-dark dark:text-slate-300"
      >
        <Plus size={16} />
        Thêm Điều khoản mới
      </button>
    </div>
  );
}
