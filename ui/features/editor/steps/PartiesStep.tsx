// Step "parties": Party A from a client profile with its accounts, signer and handover receiver; Party B from the
// directory or typed, and saved back into the directory; the images of both parties' signatures and stamps.
import type { ReactNode } from "react";
import { Building2, Plus, Save, Trash2, UserCheck, type LucideIcon } from "lucide-react";
import { slotImage, type ContractPartyA } from "../../../model";
import { imageChoices } from "../../../components/signatureRecords";
import { CheckField, IconButton, SelectField, TextField, WrappingText, inputClass, type SelectOption } from "../../../components/fields";
import { useActions, useStore } from "../../../store/react";
import { toolButtonClass } from "../looks";
import type { ContractUpdater, StepScreenProps } from "../stepScreen";
import {
  accountToggleText,
  addAccountLine,
  applyHandoverStaff,
  applyPartyAProfile,
  applyPartyBEntry,
  applySigner,
  currentProfile,
  isAccountSelected,
  patchAccountLine,
  removeAccountLine,
  renamePartyB,
  savePartyB,
  setPartyAAuthorization,
  setPartyAField,
  setPartyAImage,
  setPartyBAuthorization,
  setPartyBField,
  setPartyBImage,
  signerChoiceText,
  staffChoiceText,
  toggleableAccounts,
  toggleAccount,
  type ImageSlotA,
  type ImageSlotB,
  type PartyATextKey,
  type PartyBTextKey,
} from "./parties";
import { StepSection } from "./StepSection";

const salutations = ["Ông", "Bà"];
const compactSelectClass = inputClass.replace("w-full", "w-auto max-w-[16rem]");
const profileSelectClass = `${inputClass} min-w-0 flex-1`;

/** "Ông" and "Bà", after the current value when it is neither (so the field shows what the documents print). */
function salutationOptions(current: string): SelectOption[] {
  const values = salutations.includes(current) ? salutations : [current, ...salutations];
  return values.map((value) => ({ value, label: value }));
}

/** A party's heading with its command at the right (`aside`), and its pick list on a line of its own below. */
function PartyHeading({ icon: Icon, title, aside, children }: { icon: LucideIcon; title: string; aside?: ReactNode; children?: ReactNode }) {
  return (
    <div className="mb-3 space-y-2">
      <div className="flex items-center justify-between gap-2">
        <h3 className="flex items-center gap-2 text-sm font-semibold text-slate-800 dark:text-slate-100">
          <Icon size={16} aria-hidden="true" />
          {title}
        </h3>
        {aside}
      </div>
      {/* The pick list gets the whole line, so a long name shows whole. */}
      {children && <div className="flex items-center gap-2">{children}</div>}
    </div>
  );
}

/** The heading of a group of fields, with its command or quick pick at the right. */
function SubHeading({ title, children }: { title: string; children?: ReactNode }) {
  return (
    <div className="mt-4 flex items-center justify-between gap-2">
      <h4 className="text-xs font-semibold text-slate-600 dark:text-slate-400">{title}</h4>
      {children}
    </div>
  );
}

/** A field without a visible label: `name` is its accessible name. */
interface BareProps {
  /** The accessible name. */
  name: string;
  value: string;
  onChange: (value: string) => void;
  className?: string;
}

function BareText({ name, value, placeholder, onChange, className, wrap }: BareProps & { placeholder?: string; wrap?: boolean }) {
  // A long text (a bank's name with its branch) wraps onto more lines where the field is too narrow to show it whole.
  if (wrap)
    return <WrappingText aria-label={name} value={value ?? ""} placeholder={placeholder} className={`${inputClass} ${className ?? ""}`} onChange={onChange} />;
  return (
    <input
      type="text"
      aria-label={name}
      value={value ?? ""}
      placeholder={placeholder}
      className={`${inputClass} ${className ?? ""}`}
      onChange={(e) => onChange(e.target.value)}
    />
  );
}

function BareSelect({ name, value, options, onChange, className }: BareProps & { options: readonly SelectOption[] }) {
  return (
    <select aria-label={name} value={value} className={className ?? compactSelectClass} onChange={(e) => onChange(e.target.value)}>
      {options.map((option) => (
        <option key={option.value} value={option.value}>
          {option.label}
        </option>
      ))}
    </select>
  );
}

/** A pick list that runs `onPick` for an entry and shows its prompt again. */
function QuickPick({ prompt, options, onPick }: { prompt: string; options: readonly SelectOption[]; onPick: (value: string) => void }) {
  return <BareSelect name={prompt} value="" options={[{ value: "", label: prompt }, ...options]} onChange={(value) => value && onPick(value)} />;
}

interface PersonFieldsProps<P extends { id: string }> {
  title: string;
  /** Who the fields are of, for their accessible names. */
  role: string;
  /** The quick pick from the current profile's people; absent while it has none. */
  pick: { prompt: string; people: readonly P[]; text: (person: P) => string; apply: (person: P) => ContractUpdater };
  keys: { salutation: PartyATextKey; name: PartyATextKey; title: PartyATextKey };
  placeholders: { name: string; title: string };
  partyA: ContractPartyA;
  onChange: StepScreenProps["onChange"];
}

/** A person of Party A (the signer, the handover receiver): a quick pick, then salutation, name and title. */
function PersonFields<P extends { id: string }>({ title, role, pick, keys, placeholders, partyA, onChange }: PersonFieldsProps<P>) {
  const set = (key: PartyATextKey) => (value: string) => onChange(setPartyAField(key, value));
  return (
    <>
      <SubHeading title={title}>
        {pick.people.length > 0 && (
          <QuickPick
            prompt={pick.prompt}
            options={pick.people.map((person) => ({ value: person.id, label: pick.text(person) }))}
            onPick={(id) => {
              const person = pick.people.find((p) => p.id === id);
              if (person) onChange(pick.apply(person));
            }}
          />
        )}
      </SubHeading>
      <div className="mt-2 flex items-center gap-2">
        <BareSelect
          name={`Danh xưng ${role}`}
          value={partyA[keys.salutation] ?? ""}
          options={salutationOptions(partyA[keys.salutation] ?? "")}
          onChange={set(keys.salutation)}
        />
        <BareText name={`Họ tên ${role}`} value={partyA[keys.name]} placeholder={placeholders.name} onChange={set(keys.name)} />
        <BareText name={`Chức vụ ${role}`} value={partyA[keys.title]} placeholder={placeholders.title} onChange={set(keys.title)} />
      </div>
    </>
  );
}

export function PartiesStep({ contract, onChange }: StepScreenProps) {
  const profiles = useStore((s) => s.workspace.partyAProfiles);
  const directory = useStore((s) => s.workspace.partyBDirectory);
  const signatures = useStore((s) => s.workspace.signatures);
  const { upsertPartyB, notify } = useActions();
  const a = contract.partyA;
  const b = contract.partyB;
  const profile = currentProfile(profiles, contract);
  const images = imageChoices(signatures, "-- Không gắn --");

  // Names and addresses take a line each and wrap, so the whole text shows however long it is.
  const textA = (key: PartyATextKey, label: string, className?: string, wrap?: boolean) => (
    <TextField label={label} className={className} wrap={wrap} value={a[key]} onChange={(value) => onChange(setPartyAField(key, value))} />
  );
  const textB = (key: PartyBTextKey, label: string, placeholder?: string, className?: string, wrap?: boolean) => (
    <TextField
      label={label}
      className={className}
      wrap={wrap}
      value={b[key]}
      placeholder={placeholder}
      onChange={(value) => onChange(setPartyBField(key, value))}
    />
  );
  const imageA = (slot: ImageSlotA, label: string) => (
    <SelectField label={label} value={slotImage(signatures, a[slot])?.id ?? ""} options={images} onChange={(id) => onChange(setPartyAImage(slot, id))} />
  );
  const imageB = (slot: ImageSlotB, label: string) => (
    <SelectField label={label} value={slotImage(signatures, b[slot])?.id ?? ""} options={images} onChange={(id) => onChange(setPartyBImage(slot, id))} />
  );

  const chooseProfile = (id: string) => {
    const chosen = profiles.find((p) => p.id === id);
    if (chosen) onChange(applyPartyAProfile(chosen));
  };
  const chooseEntry = (id: string) => {
    const chosen = directory.find((entry) => entry.id === id);
    if (chosen) onChange(applyPartyBEntry(chosen));
  };
  const saveToDirectory = () => {
    const outcome = savePartyB(b, directory);
    if (outcome.kind === "missingName") {
      notify(outcome.message, "warning");
      return;
    }
    upsertPartyB(outcome.entry);
    onChange(outcome.link);
    notify(outcome.message, "success");
  };

  const accounts = toggleableAccounts(profile);
  const representatives = profile?.representatives ?? [];
  const staff = profile?.handoverStaff ?? [];

  return (
    <div className="space-y-4">
      <StepSection>
        <div data-testid="partyA-section">
          <PartyHeading icon={Building2} title="BÊN A — CHỦ ĐẦU TƯ">
            {profiles.length > 0 && (
              <BareSelect
                name="Hồ sơ Bên A"
                className={profileSelectClass}
                value={a.profileId ?? ""}
                options={[
                  { value: "", label: "-- Chọn từ hồ sơ Bên A --" },
                  ...profiles.map((p) => ({ value: p.id, label: p.name || "(Chưa đặt tên)" })),
                ]}
                onChange={chooseProfile}
              />
            )}
          </PartyHeading>

          <div className="grid grid-cols-2 gap-3">
            {textA("name", "Tên Chủ đầu tư", "col-span-2", true)}
            {textA("address", "Địa chỉ", "col-span-2", true)}
            {textA("taxCode", "Mã số thuế")}
            {textA("phone", "Điện thoại")}
          </div>

          <SubHeading title="Tài khoản Bên A sử dụng (tick 1 hoặc nhiều tài khoản)">
            <button type="button" className={toolButtonClass} onClick={() => onChange(addAccountLine())}>
              <Plus size={13} aria-hidden="true" />
              Thêm dòng TK
            </button>
          </SubHeading>
          {accounts.length > 0 && (
            <div className="mt-2 flex flex-wrap gap-2">
              {accounts.map((account) => {
                const selected = isAccountSelected(contract, account);
                return (
                  <button
                    key={account.id}
                    type="button"
                    aria-pressed={selected}
                    className={
                      selected
                        ? "rounded-lg border border-blue-600 bg-blue-50 px-2.5 py-1 text-xs font-medium text-blue-700 dark:bg-blue-500/15 dark:text-blue-300"
                        : "rounded-lg border border-slate-300 px-2.5 py-1 text-xs text-slate-700 hover:bg-slate-50 dark:border-line-dark dark:text-slate-300 dark:hover:bg-hover-dark"
                    }
                    onClick={() => onChange(toggleAccount(account))}
                  >
                    {accountToggleText(account, selected)}
                  </button>
                );
              })}
            </div>
          )}
          <div className="mt-2 space-y-2">
            {(a.selectedAccounts ?? []).map((account, index) => (
              <div key={`${index}:${account.id}`} className="flex items-start gap-2" data-testid="account-line">
                <BareText
                  name="Số tài khoản"
                  value={account.accountNumber}
                  placeholder="Số tài khoản"
                  onChange={(accountNumber) => onChange(patchAccountLine(index, { accountNumber }))}
                />
                <BareText
                  wrap
                  name="Tại Kho bạc / Ngân hàng"
                  value={account.bankName}
                  placeholder="Tại Kho bạc / Ngân hàng..."
                  onChange={(bankName) => onChange(patchAccountLine(index, { bankName }))}
                />
                <IconButton title="Xóa tài khoản" icon={Trash2} tone="danger" onClick={() => onChange(removeAccountLine(index))} />
              </div>
            ))}
          </div>

          <PersonFields
            title="Người đại diện ký Bên A"
            role="người đại diện Bên A"
            pick={{
              prompt: "Chọn nhanh Lãnh đạo ký...",
              people: representatives,
              text: signerChoiceText,
              apply: applySigner,
            }}
            keys={{ salutation: "salutation", name: "representativeName", title: "representativeTitle" }}
            placeholders={{ name: "Họ và tên", title: "Chức vụ" }}
            partyA={a}
            onChange={onChange}
          />
          <CheckField
            className="mt-2"
            label="Ký theo Giấy ủy quyền (hiện dòng ủy quyền ngay dưới chức vụ)"
            checked={a.useAuthorization === true}
            onChange={(on) => onChange(setPartyAAuthorization(on))}
          />
          {a.useAuthorization && (
            <BareText
              className="mt-2"
              name="Giấy ủy quyền Bên A"
              value={a.authorizationText}
              placeholder="Theo giấy ủy quyền số ... ngày ... của Giám đốc ..."
              onChange={(v) => onChange(setPartyAField("authorizationText", v))}
            />
          )}

          <PersonFields
            title="Người nhận bàn giao Bên A (dùng cho Biên bản bàn giao)"
            role="người nhận bàn giao"
            pick={{ prompt: "Chọn chuyên viên...", people: staff, text: staffChoiceText, apply: applyHandoverStaff }}
            keys={{ salutation: "handoverReceiverSalutation", name: "handoverReceiverName", title: "handoverReceiverTitle" }}
            placeholders={{ name: "Họ tên người nhận bàn giao", title: "Chức vụ (VD: Chuyên viên)" }}
            partyA={a}
            onChange={onChange}
          />

          {/* An image's name takes the whole line: a list beside another would cut it. */}
          <div className="mt-4 grid gap-3">
            {imageA("signatureId", "Chữ ký Đại diện Bên A")}
            {imageA("stampId", "Con dấu Bên A")}
            {imageA("handoverReceiverSignatureId", "Chữ ký Người nhận BG")}
          </div>
        </div>
      </StepSection>

      <StepSection>
        <div data-testid="partyB-section">
          <PartyHeading
            icon={UserCheck}
            title="BÊN B — NHÀ THẦU / ĐƠN VỊ CUNG CẤP"
            aside={
              <button
                type="button"
                className={toolButtonClass}
                title="Lưu thông tin Bên B này vào Danh bạ để dùng lại lần sau"
                onClick={saveToDirectory}
              >
                <Save size={13} aria-hidden="true" />
                Lưu danh bạ
              </button>
            }
          >
            <BareSelect
              name="Danh bạ Bên B"
              className={profileSelectClass}
              value={b.profileId ?? ""}
              options={[
                { value: "", label: `-- Chọn từ Danh bạ (${directory.length}) --` },
                ...directory.map((entry) => ({ value: entry.id, label: entry.name })),
              ]}
              onChange={chooseEntry}
            />
          </PartyHeading>

          <div className="grid grid-cols-2 gap-3">
            <TextField
              label="Tên nhà thầu *"
              className="col-span-2"
              wrap
              value={b.name}
              placeholder="CÔNG TY TNHH ..."
              onChange={(name) => onChange(renamePartyB(name))}
            />
            {textB("address", "Địa chỉ", undefined, "col-span-2", true)}
            {textB("taxCode", "Mã số thuế")}
            {textB("phone", "Điện thoại (tùy chọn)")}
            <SelectField
              label="Danh xưng"
              value={b.salutation ?? ""}
              options={salutationOptions(b.salutation ?? "")}
              onChange={(value) => onChange(setPartyBField("salutation", value))}
            />
            {textB("representativeName", "Người đại diện")}
            {textB("representativeTitle", "Chức vụ", undefined, "col-span-2")}
            <CheckField
              className="col-span-2"
              label="Bên B ký theo Giấy ủy quyền"
              checked={b.useAuthorization === true}
              onChange={(on) => onChange(setPartyBAuthorization(on))}
            />
            {b.useAuthorization && (
              <BareText
                className="col-span-2"
                name="Giấy ủy quyền Bên B"
                value={b.authorizationText}
                placeholder="Theo giấy Ủy quyền số ... ngày ... của Giám đốc ..."
                onChange={(v) => onChange(setPartyBField("authorizationText", v))}
              />
            )}
            {textB("beneficiaryName", "Tên đơn vị thụ hưởng", undefined, "col-span-2", true)}
            {textB("bankAccount", "Số tài khoản Bên B")}
            {textB("bankName", "Ngân hàng & Chi nhánh")}
          </div>

          <div className="mt-4 grid gap-3">
            {imageB("signatureId", "Chữ ký Đại diện Bên B")}
            {imageB("stampId", "Con dấu Bên B")}
          </div>
        </div>
      </StepSection>
    </div>
  );
}
