// Step "general": type, numbers, places, subject, the content column's title and the dates of the whole set.
import { memo } from "react";
import { RefreshCw } from "lucide-react";
import { validityDaysOf, validityDaysRange } from "../../../calc";
import { builtInCity, contractTypes, defaultValidityDays, type Contract, type ContractType } from "../../../model";
import { DateField, NumberField, SelectField, TextField } from "../../../components/fields";
import { useKeptSection } from "../keptByReads";
import { setContractField, type StepScreenProps } from "../stepScreen";
import { chooseContentTitle, contentTitleChoices, shownContentTitle, syncDates } from "./general";
import { SectionButton, StepSection } from "./StepSection";

const typeOptions = [
  ...contractTypes.map((type) => ({ value: type.id, label: type.name })),
  { value: "custom", label: "Tùy chỉnh khác" },
];

type TextKey = {
  [K in keyof Contract]-?: Contract[K] extends string ? K : never;
}[keyof Contract];

export function GeneralStep(props: StepScreenProps) {
  // Each section is drawn again only when a member it shows changes: a key in the subject leaves the others alone.
  const numbers = useKeptSection(NumbersSection, props);
  const subject = useKeptSection(SubjectSection, props);
  const dates = useKeptSection(DatesSection, props);
  return (
    <div className="space-y-4">
      {numbers}
      {subject}
      {dates}
    </div>
  );
}

/** A text field and a date field of one member of the contract. */
function fieldsOf({ contract, onChange }: StepScreenProps) {
  const text = (key: TextKey, label: string, placeholder?: string, className?: string) => (
    <MemberTextField member={key} label={label} className={className} value={contract[key]} placeholder={placeholder} onChange={onChange} />
  );
  const date = (key: TextKey, label: string) => <MemberDateField member={key} label={label} value={contract[key]} onChange={onChange} />;
  return { text, date };
}

interface MemberFieldProps {
  member: TextKey;
  label: string;
  value: string;
  onChange: StepScreenProps["onChange"];
}

/** The field of one member, drawn again only when its own text changes, not on a key in a field beside it. */
const MemberTextField = memo(function MemberTextField({
  member,
  label,
  className,
  value,
  placeholder,
  onChange,
}: MemberFieldProps & { className?: string; placeholder?: string }) {
  return (
    <TextField
      label={label}
      className={className}
      value={value}
      placeholder={placeholder}
      onChange={(text) => onChange(setContractField(member, text))}
    />
  );
});

const MemberDateField = memo(function MemberDateField({ member, label, value, onChange }: MemberFieldProps) {
  return <DateField label={label} value={value} onChange={(date) => onChange(setContractField(member, date))} />;
});

function NumbersSection(props: StepScreenProps) {
  const { contract, onChange } = props;
  const { text } = fieldsOf(props);
  return (
    <StepSection>
      <div className="grid grid-cols-2 gap-3">
        <SelectField
          label="Loại hợp đồng"
          className="col-span-2"
          value={contract.contractType}
          options={typeOptions}
          onChange={(value) => onChange(setContractField("contractType", value as ContractType))}
        />
        {text("contractNumber", "Số hợp đồng *", "VD: 271/HĐKT/TVC")}
        {text("city", "Địa danh lập văn bản", "VD: " + builtInCity)}
        {text("acceptanceNumber", "Số Biên bản nghiệm thu (tùy chọn)", "Để trống nếu không đánh số (VD: 207/BBNT)", "col-span-2")}
        {text("liquidationNumber", "Số Biên bản thanh lý (tùy chọn)", "Để trống nếu không đánh số (VD: 277/TL)", "col-span-2")}
      </div>
    </StepSection>
  );
}

function SubjectSection(props: StepScreenProps) {
  const { contract, onChange } = props;
  const { text } = fieldsOf(props);
  return (
    <StepSection>
      <div className="grid grid-cols-2 gap-3">
        {text("objectLinePrefix", "Cụm mở đầu Điều 1", "Về việc")}
        {text("subjectName", "Tên gói thầu / Đối tượng hợp đồng *", "VD: thực hiện dịch vụ thiết kế bộ nhận diện...", "col-span-2")}
        {text("deliveryLocation", "Địa điểm bàn giao / thực hiện", "Địa chỉ bàn giao sản phẩm", "col-span-2")}
        {text("signLocationShort", "Địa điểm ghi trong Biên bản NT / BG", "VD: Trụ sở Bên A", "col-span-2")}
        <SelectField
          label="Tiêu đề cột bảng hạng mục (đồng bộ toàn bộ hồ sơ)"
          className="col-span-2"
          value={shownContentTitle(contract)}
          options={contentTitleChoices(contract).map((title) => ({ value: title, label: title }))}
          onChange={(title) => onChange(chooseContentTitle(title))}
        />
      </div>
    </StepSection>
  );
}

function DatesSection(props: StepScreenProps) {
  const { contract, onChange } = props;
  const { date } = fieldsOf(props);
  return (
    <StepSection
      title="Mốc thời gian đồng bộ cho cả 8 văn bản"
      action={<SectionButton icon={<RefreshCw size={13} />} label="Đồng bộ mốc ngày" onClick={() => onChange(syncDates)} />}
    >
      <div className="grid grid-cols-2 gap-3">
        {date("mainQuoteDate", "Ngày báo giá chính")}
        {date("contractDate", "Ngày ký Hợp đồng")}
        {date("handoverDate", "Ngày bàn giao")}
        {date("acceptanceDate", "Ngày nghiệm thu")}
        {date("liquidationDate", "Ngày thanh lý")}
        <NumberField
          label="Hiệu lực báo giá (ngày)"
          value={validityDaysOf(contract.mainQuoteValidityDays)}
          fallback={defaultValidityDays}
          min={validityDaysRange[0]}
          max={validityDaysRange[1]}
          step={1}
          onChange={(days) => onChange(setContractField("mainQuoteValidityDays", validityDaysOf(days)))}
        />
        {date("executionStartDate", "Thời gian thực hiện — Từ")}
        {date("executionEndDate", "Thời gian thực hiện — Đến")}
      </div>
    </StepSection>
  );
}
