// Step "legal": the contract's own "Căn cứ" lines, reloaded from the library or added by hand, and the two bases
// made from the negotiation minutes and the award decision.
import { useState } from "react";
import { Plus, RotateCcw } from "lucide-react";
import { CheckField, DateField, RowButtons, TextField, inputClass } from "../../../components/fields";
import { Growing } from "../../../components/Growing";
import { useStore } from "../../../store/react";
import { setContractField, type StepScreenProps } from "../stepScreen";
import { addLegalBasis, moveLegalBasis, patchLegalBasis, reloadLegalBases, removeLegalBasis } from "./legal";
import { SectionButton, StepSection } from "./StepSection";

export function LegalBasesStep({ contract, onChange }: StepScreenProps) {
  const library = useStore((s) => s.workspace.legalBasisLibrary);
  const [draft, setDraft] = useState("");
  const bases = contract.legalBases ?? [];

  const add = () => {
    const updater = addLegalBasis(draft);
    if (!updater) return;
    onChange(updater);
    setDraft("");
  };

  return (
    <div className="space-y-4">
      <div className="flex items-center justify-between gap-3">
        <h3 className="text-sm font-semibold text-slate-800 dark:text-slate-100">
          Danh sách Căn cứ pháp lý (đồng bộ sang Hợp đồng &amp; Thanh lý)
        </h3>
        <SectionButton icon={<RotateCcw size={13} />} label="Nạp từ Cài đặt" onClick={() => onChange(reloadLegalBases(library))} />
      </div>

      <StepSection title="Căn cứ đấu thầu động (tự động chèn tên Bên A, Bên B & ngày)">
        <div className="space-y-3">
          <CheckField
            label="Chèn căn cứ Biên bản thương thảo hợp đồng"
            checked={contract.useNegotiationBasis === true}
            onChange={(on) => onChange(setContractField("useNegotiationBasis", on))}
          />
          {contract.useNegotiationBasis && (
            <DateField
              label="Ngày biên bản thương thảo"
              className="pl-6"
              value={contract.negotiationMinutesDate}
              onChange={(value) => onChange(setContractField("negotiationMinutesDate", value))}
            />
          )}
          <CheckField
            label="Chèn căn cứ Quyết định phê duyệt KQLCNT"
            checked={contract.useAwardDecisionBasis === true}
            onChange={(on) => onChange(setContractField("useAwardDecisionBasis", on))}
          />
          {contract.useAwardDecisionBasis && (
            <div className="grid grid-cols-2 gap-3 pl-6">
              <TextField
                label="Số Quyết định"
                value={contract.awardDecisionNumber}
                placeholder="VD: 259/QĐ-TTVHTT"
                onChange={(value) => onChange(setContractField("awardDecisionNumber", value))}
              />
              <DateField
                label="Ngày Quyết định"
                value={contract.awardDecisionDate}
                onChange={(value) => onChange(setContractField("awardDecisionDate", value))}
              />
              <TextField
                label="Tên gói thầu (để trống sẽ tự lấy theo Đối tượng hợp đồng)"
                className="col-span-2"
                value={contract.awardDecisionPackageName}
                onChange={(value) => onChange(setContractField("awardDecisionPackageName", value))}
              />
            </div>
          )}
        </div>
      </StepSection>

      <ol className="space-y-2" data-testid="legal-bases">
        {bases.map((basis, index) => (
          <li
            key={basis.id}
            data-testid="legal-basis-row"
            className="flex items-start gap-2 rounded-lg border border-slate-200 bg-white p-2 dark:border-line-dark dark:bg-panel-dark"
          >
            <input
              type="checkbox"
              checked={basis.enabled}
              aria-label={`Dùng căn cứ ${index + 1}`}
              onChange={(e) => onChange(patchLegalBasis(basis.id, { enabled: e.target.checked }))}
              className="mt-2.5 h-4 w-4 shrink-0 accent-blue-600"
            />
            {/* The whole line shows: the box grows with its text. */}
            <Growing text={basis.text} className="min-w-0 flex-1">
              <textarea
                rows={2}
                value={basis.text}
                aria-label={`Nội dung căn cứ ${index + 1}`}
                onChange={(e) => onChange(patchLegalBasis(basis.id, { text: e.target.value }))}
                className={`${inputClass} ${basis.enabled ? "" : "opacity-50"}`}
              />
            </Growing>
            <RowButtons
              first={index === 0}
              last={index === bases.length - 1}
              onUp={() => onChange(moveLegalBasis(basis.id, -1))}
              onDown={() => onChange(moveLegalBasis(basis.id, 1))}
              onRemove={() => onChange(removeLegalBasis(basis.id))}
            />
          </li>
        ))}
      </ol>

      {/* "Thêm" goes under the field where the field would cut its example text. */}
      <div className="flex flex-wrap justify-end gap-2">
        <input
          type="text"
          value={draft}
          placeholder="Nhập thêm căn cứ riêng cho hợp đồng này rồi bấm Thêm..."
          onChange={(e) => setDraft(e.target.value)}
          onKeyDown={(e) => {
            // Enter that ends an input-method composition belongs to the composition.
            if (e.key === "Enter" && !e.nativeEvent.isComposing) {
              e.preventDefault();
              add();
            }
          }}
          className={`${inputClass} min-w-0 flex-1 basis-[27rem]`}
        />
        <button
          type="button"
          onClick={add}
          className="flex shrink-0 items-center gap-1.5 rounded-lg bg-blue-600 px-3 py-2 text-sm font-semibold text-white hover:bg-blue-700"
        >
          <Plus size={15} />
          Thêm
        </button>
      </div>
    </div>
  );
}
