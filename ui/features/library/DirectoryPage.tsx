// The two party registers: the client profiles (Party A) with their accounts, signers and handover staff, and the
// contractor directory (Party B). Every edit hands the changed record to the store at once.
import { useMemo, useRef, useState, type ReactNode } from "react";
import { Building2, FolderSearch, LoaderCircle, Plus, Search, Star, Trash2, UserRound, Users } from "lucide-react";
import { IconButton } from "../../components/IconButton";
import { inputClass, SelectField, TextField, WrappingText, type SelectOption } from "../../components/fields";
import { blankPartyAProfile, type PartyAProfile, type PartyBProfile } from "../../model";
import { imageChoices } from "../../components/signatureRecords";
import { useFolderImport, type FolderImportOptions } from "../../store/folderImport";
import { useActions, useStore } from "../../store/react";
import {
  deleteEntryQuestion,
  directoryImportTexts,
  filterDirectory,
  initialProfileId,
  loadBuiltInData,
  newDirectoryEntry,
  profileCommands,
  seedLoadLabel,
  shownEntry,
  shownProfile,
  withImage,
  withRowAdded,
  withRowRemoved,
  withRowReplaced,
  type ProfileRowList,
  type Row,
} from "./directoryModel";

type Tab = "partyA" | "partyB";

const frame = "rounded-2xl border border-slate-200 bg-white shadow-sm dark:border-line-dark dark:bg-panel-dark";
const secondaryButton =
  "flex items-center gap-1.5 rounded-lg border border-slate-300 px-3 py-1.5 text-sm font-medium text-slate-700 hover:bg-slate-50 disabled:cursor-wait disabled:opacity-70 dark:border-line-dark dark:text-slate-200 dark:hover:bg-hover-dark";
/** The box of a person of a profile: a representative or a member of the handover staff. */
const personRowClass = "rounded-xl border border-slate-200 p-3 dark:border-line-dark";
const salutations: readonly SelectOption[] = [
  { value: "Ông", label: "Ông" },
  { value: "Bà", label: "Bà" },
];


export function DirectoryPage() {
  const actions = useActions();
  const workspace = useStore((s) => s.workspace);
  const [tab, setTab] = useState<Tab>("partyA");
  const [profileId, setProfileId] = useState(() => initialProfileId(workspace));
  const [entryId, setEntryId] = useState<string | null>(() => workspace.partyBDirectory[0]?.id ?? null);
  const [search, setSearch] = useState("");

  // The import reads the shown profile when the scan is back, whatever the page shows by then.
  const profileIdRef = useRef(profileId);
  profileIdRef.current = profileId;
  const importOptions = useMemo<FolderImportOptions>(
    () => ({ ...directoryImportTexts, target: (ws) => shownProfile(ws.partyAProfiles, profileIdRef.current) }),
    [],
  );
  const folderImport = useFolderImport(importOptions);

  const runImport = async () => {
    const result = await folderImport.run();
    const first = result?.scan.partyBList[0];
    if (first) setEntryId((current) => current ?? first.id);
  };

  const loadSeed = async () => {
    const id = await loadBuiltInData(workspace, actions);
    if (id !== null) setProfileId(id);
  };

  const tabs = [
    { id: "partyA", icon: Building2, label: `Hồ sơ Bên A — Đơn vị mình (${workspace.partyAProfiles.length})` },
    { id: "partyB", icon: Users, label: `Danh bạ Bên B — Nhà thầu & Báo giá (${workspace.partyBDirectory.length})` },
  ] as const;
  const tabClass = (active: boolean) =>
    `flex items-center gap-2 rounded-lg px-3.5 py-2 text-sm font-semibold ${
      active
        ? "bg-blue-600 text-white shadow-sm"
        : "text-slate-600 hover:bg-slate-100 dark:text-slate-300 dark:hover:bg-hover-dark"
    }`;

  return (
    <div data-testid="page-parties" className="h-full overflow-y-auto">
      <div className="mx-auto flex max-w-7xl flex-col gap-4 p-6">
        <div className="flex flex-wrap items-center gap-2" role="toolbar">
          <div
            role="tablist"
            aria-label="Danh bạ"
            className="flex flex-wrap gap-1"
            onKeyDown={(e) => {
              // As tabs do: the arrow keys (and Home, End) move to the other tab and show it.
              const next = tabByKey(e.key, tab);
              if (next === null) return;
              e.preventDefault();
              setTab(next);
              e.currentTarget.querySelector<HTMLElement>(`[data-tab="${next}"]`)?.focus();
            }}
          >
            {tabs.map(({ id, icon: Icon, label }) => (
              <button
                key={id}
                type="button"
                role="tab"
                data-tab={id}
                aria-selected={tab === id}
                tabIndex={tab === id ? 0 : -1}
                className={tabClass(tab === id)}
                onClick={() => setTab(id)}
              >
                <Icon size={16} />
                {label}
              </button>
            ))}
          </div>
          <div className="ml-auto flex flex-wrap gap-2">
            <button type="button" data-testid="seed-load" onClick={() => void loadSeed()} className={secondaryButton}>
              <Star size={15} />
              {seedLoadLabel}
            </button>
            <button type="button" data-testid="directory-import" disabled={folderImport.busy} onClick={() => void runImport()} className={secondaryButton}>
              {folderImport.busy ? <LoaderCircle size={15} className="animate-spin" /> : <FolderSearch size={15} />}
              {folderImport.busy ? "Đang quét..." : "Quét nạp từ thư mục Word cũ"}
            </button>
          </div>
        </div>

        {tab === "partyA" ? (
          <ClientProfiles shownId={profileId} onShow={setProfileId} />
        ) : (
          <ContractorDirectory selectedId={entryId} onSelect={setEntryId} search={search} onSearch={setSearch} />
        )}
      </div>
    </div>
  );
}

function ClientProfiles({ shownId, onShow }: { shownId: string; onShow: (id: string) => void }) {
  const actions = useActions();
  const workspace = useStore((s) => s.workspace);
  const profiles = workspace.partyAProfiles;
  const profile = shownProfile(profiles, shownId);

  const add = () => {
    const created: PartyAProfile = { ...blankPartyAProfile(), name: "Đơn vị mới (Bên A)" };
    actions.upsertPartyA(created);
    onShow(created.id);
    actions.notify("Đã thêm hồ sơ Bên A mới.", "success");
  };

  const list = (
    <>
      <button
        type="button"
        onClick={add}
        className="flex items-center justify-center gap-1.5 rounded-lg bg-blue-600 px-3 py-2 text-sm font-semibold text-white hover:bg-blue-700"
      >
        <Plus size={15} /> Thêm đơn vị Bên A
      </button>
      <ul className="flex flex-col gap-1" aria-label="Hồ sơ Bên A">
        {profiles.map((p) => (
          <RegisterEntry key={p.id} testId="profile-entry" shown={p.id === profile?.id} onShow={() => onShow(p.id)}>
            <span className="flex items-start gap-1.5 text-sm font-semibold text-slate-900 dark:text-white">
              <span className="min-w-0 flex-1">{p.name || "(Chưa đặt tên đơn vị)"}</span>
              {p.id === workspace.defaultPartyAId && (
                <Star size={14} aria-label="Mặc định" className="mt-0.5 shrink-0 fill-amber-400 text-amber-500" />
              )}
            </span>
            <span className="block text-xs text-slate-500 dark:text-slate-400">MST: {p.taxCode || "—"}</span>
          </RegisterEntry>
        ))}
      </ul>
    </>
  );

  return (
    <RegisterLayout columns="lg:grid-cols-[18rem_minmax(0,1fr)]" list={list}>
      {profile && <ProfileForm key={profile.id} profile={profile} onShow={onShow} />}
    </RegisterLayout>
  );
}

function ProfileForm({ profile, onShow }: { profile: PartyAProfile; onShow: (id: string) => void }) {
  const actions = useActions();
  const workspace = useStore((s) => s.workspace);
  const images = imageChoices(workspace.signatures, "-- Chữ ký --");
  const stamps = imageChoices(workspace.signatures, "-- Không gắn con dấu --");
  const commands = profileCommands(workspace, profile);
  const save = (next: PartyAProfile) => actions.upsertPartyA(next);
  const text = (key: keyof PartyAProfile) => (value: string) => save({ ...profile, [key]: value });

  const remove = () => {
    actions.deletePartyA(profile.id);
    const rest = workspace.partyAProfiles.filter((p) => p.id !== profile.id);
    if (rest[0]) onShow(rest[0].id);
  };

  return (
    <section data-testid="profile-form" className={`${frame} flex flex-col gap-5 p-5`}>
      <FormHeading title="Thông tin Chủ đầu tư (Bên A)" note="Lưu 1 lần tại đây — tự động điền vào tất cả 8 văn bản mỗi khi tạo hợp đồng mới.">
        {commands.setDefault && (
          <button
            type="button"
            className={secondaryButton}
            onClick={() => {
              actions.setDefaultPartyA(profile.id);
              actions.notify("Đã đặt làm Bên A mặc định.", "success");
            }}
          >
            <Star size={15} /> Đặt làm mặc định
          </button>
        )}
        {commands.remove && (
          <button type="button" className={`${secondaryButton} text-red-600 dark:text-red-400`} onClick={remove}>
            <Trash2 size={15} /> Xóa hồ sơ
          </button>
        )}
      </FormHeading>

      <FormSection title="1. Thông tin hành chính">
        <div className="grid gap-3 md:grid-cols-2">
          <TextField
            label="Cơ quan chủ quản (dòng trên cùng trên Phiếu trình)"
            value={profile.governingAgency}
            onChange={text("governingAgency")}
            placeholder="VD: SỞ VĂN HÓA, THỂ THAO VÀ DU LỊCH TỈNH ..."
            className="md:col-span-2"
          />
          <TextField label="Tên đầy đủ Chủ đầu tư (IN HOA trên hợp đồng)" value={profile.name} onChange={text("name")} placeholder="VD: TRUNG TÂM ..." />
          <TextField label="Tên viết gọn (dùng trong câu văn & nơi nhận)" value={profile.shortName} onChange={text("shortName")} placeholder="VD: Trung tâm ..." />
          <TextField label="Mã đơn vị ngân sách (cho Giấy đề nghị thanh toán)" value={profile.unitCode} onChange={text("unitCode")} placeholder="VD: 1234567" />
          <TextField label="Địa chỉ trụ sở" value={profile.address} onChange={text("address")} />
          <TextField label="Mã số thuế" value={profile.taxCode} onChange={text("taxCode")} />
          <TextField label="Điện thoại" value={profile.phone} onChange={text("phone")} />
          <TextField label="Email nhận bàn giao mặc định" value={profile.email} onChange={text("email")} placeholder="vanthu@donvi.gov.vn" />
          <TextField label="Nguồn kinh phí mặc định" value={profile.defaultFundingSource} onChange={text("defaultFundingSource")} />
          <TextField label="Địa điểm bàn giao mặc định" value={profile.defaultLocation} onChange={text("defaultLocation")} />
          {/* The image lists take the whole line: an image's name is long. */}
          <SelectField
            label="Con dấu đơn vị Bên A (từ Kho chữ ký)"
            className="md:col-span-2"
            value={offered(stamps, profile.stampId)}
            options={stamps}
            onChange={(id) => save(withImage(profile, "stampId", id))}
          />
        </div>
      </FormSection>

      <RegisterSection
        profile={profile}
        list="bankAccounts"
        save={save}
        title="2. Danh sách Tài khoản Kho bạc / Ngân hàng (có thể lưu nhiều tài khoản)"
        addLabel="Thêm tài khoản"
        testId="bank-accounts"
        listClass="gap-2"
        rowClass="grid items-center gap-2 md:grid-cols-[12rem_14rem_minmax(0,1fr)_auto]"
      >
        {(account, put, remove) => (
          <>
            <RowInput value={account.label} placeholder="Nhãn (VD: Kho bạc)" onChange={(label) => put({ ...account, label })} />
            <RowInput value={account.accountNumber} placeholder="Số tài khoản" onChange={(accountNumber) => put({ ...account, accountNumber })} />
            <RowInput value={account.bankName} placeholder="Tại Kho bạc / Ngân hàng..." onChange={(bankName) => put({ ...account, bankName })} />
            <IconButton title="Xóa tài khoản" tone="danger" onClick={remove} icon={Trash2} />
          </>
        )}
      </RegisterSection>

      <RegisterSection
        profile={profile}
        list="representatives"
        save={save}
        title="3. Danh sách Người đại diện ký hợp đồng (Giám đốc / Phó Giám đốc ủy quyền)"
        addLabel="Thêm người đại diện"
        testId="representatives"
        listClass="gap-3"
        rowClass={`flex flex-col gap-2 ${personRowClass}`}
      >
        {(rep, put, remove) => (
          <>
            <PersonRow person={rep} images={images} namePlaceholder="Họ và tên" removeTitle="Xóa người đại diện" onChange={put} onRemove={remove} />
            {/* The authorization prints under the signer's title: shown whole, on as many lines as it takes. */}
            <WrappingText
              aria-label="Giấy ủy quyền (nếu có — VD: Theo giấy ủy quyền số ... ngày ... của Giám đốc ...)"
              value={rep.authorizationText ?? ""}
              placeholder="Giấy ủy quyền (nếu có — VD: Theo giấy ủy quyền số ... ngày ... của Giám đốc ...)"
              onChange={(authorizationText) => put({ ...rep, authorizationText })}
            />
          </>
        )}
      </RegisterSection>

      <RegisterSection
        profile={profile}
        list="handoverStaff"
        save={save}
        title="4. Chuyên viên nhận bàn giao & Ban ký Giấy đề nghị thanh toán"
        addLabel="Thêm chuyên viên"
        testId="handover-staff"
        listClass="gap-3"
        rowClass={personRowClass}
        after={
          <div className="mt-3 grid gap-3 md:grid-cols-2">
            <TextField label="Lãnh đạo phòng mặc định" value={profile.departmentHeadName} onChange={text("departmentHeadName")} />
            <TextField label="Kế toán thanh toán" value={profile.paymentAccountantName} onChange={text("paymentAccountantName")} />
            <TextField label="Kế toán trưởng" value={profile.chiefAccountantName} onChange={text("chiefAccountantName")} />
            <TextField label="Thủ trưởng đơn vị" value={profile.unitHeadName} onChange={text("unitHeadName")} />
          </div>
        }
      >
        {(staff, put, remove) => (
          <PersonRow person={staff} images={images} namePlaceholder="Họ và tên chuyên viên" removeTitle="Xóa chuyên viên" onChange={put} onRemove={remove}>
            <RowInput value={staff.department} placeholder="Phòng / Bộ phận" onChange={(department) => put({ ...staff, department })} />
          </PersonRow>
        )}
      </RegisterSection>
    </section>
  );
}

/** The title of a register's form with what it is for, and the form's commands (`children`) beside it. */
function FormHeading({ title, note, children }: { title: string; note: string; children: ReactNode }) {
  return (
    <div className="flex flex-wrap items-start gap-3">
      <div className="min-w-0 flex-1">
        <h2 className="text-base font-semibold text-slate-900 dark:text-white">{title}</h2>
        <p className="mt-0.5 text-sm text-slate-500 dark:text-slate-400">{note}</p>
      </div>
      {children}
    </div>
  );
}

/** A register: its list in a panel (`list`), the form of the shown entry (`children`) beside it. */
function RegisterLayout({ columns, list, children }: { columns: string; list: ReactNode; children: ReactNode }) {
  return (
    <div className={`grid gap-4 ${columns}`}>
      <aside className={`${frame} flex flex-col gap-2 self-start p-3`}>{list}</aside>
      {children}
    </div>
  );
}

/** An entry of a register's list: the button that shows it in the form, marked while it is shown. */
function RegisterEntry({ testId, shown, onShow, children }: { testId: string; shown: boolean; onShow: () => void; children: ReactNode }) {
  return (
    <li>
      <button
        type="button"
        data-testid={testId}
        aria-current={shown ? "true" : undefined}
        onClick={onShow}
        className={`w-full rounded-lg px-3 py-2 text-left ${
          shown ? "bg-blue-50 ring-1 ring-blue-400 dark:bg-blue-500/15" : "hover:bg-slate-50 dark:hover:bg-hover-dark"
        }`}
      >
        {children}
      </button>
    </li>
  );
}

function FormSection({ title, addLabel, onAdd, children }: { title: string; addLabel?: string; onAdd?: () => void; children: ReactNode }) {
  return (
    <section className="border-t border-slate-200 pt-4 dark:border-line-dark">
      <div className="mb-3 flex flex-wrap items-center justify-between gap-2">
        <h3 className="text-sm font-semibold text-slate-800 dark:text-slate-100">{title}</h3>
        {addLabel && onAdd && (
          <button type="button" onClick={onAdd} className={secondaryButton}>
            <Plus size={15} /> {addLabel}
          </button>
        )}
      </div>
      {children}
    </section>
  );
}

/**
 * One register of a client profile (its accounts, representatives or staff): the section with its add button, and
 * a row for each entry, drawn by `children` with the entry, a change to it and its removal.
 */
function RegisterSection<L extends ProfileRowList>({
  profile,
  list,
  save,
  title,
  addLabel,
  testId,
  listClass,
  rowClass,
  after,
  children,
}: {
  profile: PartyAProfile;
  list: L;
  save: (next: PartyAProfile) => void;
  title: string;
  addLabel: string;
  testId: string;
  listClass: string;
  rowClass?: string;
  after?: ReactNode;
  /** Draws one entry; `put` stores the entry changed, `remove` takes it out. */
  children: (row: Row<L>, put: (next: Row<L>) => void, remove: () => void) => ReactNode;
}) {
  const rows = profile[list] as Row<L>[];
  return (
    <FormSection title={title} addLabel={addLabel} onAdd={() => save(withRowAdded(profile, list))}>
      <ul className={`flex flex-col ${listClass}`} data-testid={testId}>
        {rows.map((row) => (
          <li key={row.id} data-testid="row" className={rowClass}>
            {children(
              row,
              (next) => save(withRowReplaced(profile, list, next)),
              () => save(withRowRemoved(profile, list, row.id)),
            )}
          </li>
        ))}
      </ul>
      {after}
    </FormSection>
  );
}

interface Person {
  salutation: string;
  fullName: string;
  title: string;
  signatureId?: string;
}

/** The chosen image as its list shows it: an image the list does not offer (it has no picture) shows as none. */
const offered = (choices: readonly SelectOption[], id: string | undefined): string => (id && choices.some((c) => c.value === id) ? id : "");

/**
 * Salutation, name, title and the delete button; under them the fields a row adds (`children`) and the signature
 * choice, so that a name, a department and an image's name each have room to show whole.
 */
function PersonRow<T extends Person>({
  person,
  images,
  namePlaceholder,
  removeTitle,
  onChange,
  onRemove,
  children,
}: {
  person: T;
  images: readonly SelectOption[];
  namePlaceholder: string;
  removeTitle: string;
  onChange: (next: T) => void;
  onRemove: () => void;
  children?: ReactNode;
}) {
  return (
    <div className="flex flex-col gap-2">
      <div className="grid grid-cols-[6rem_minmax(0,1fr)_minmax(0,1fr)_auto] items-center gap-2">
        <RowSelect label="Danh xưng" value={person.salutation} options={salutations} onChange={(salutation) => onChange({ ...person, salutation })} />
        <RowInput value={person.fullName} placeholder={namePlaceholder} onChange={(fullName) => onChange({ ...person, fullName })} />
        <RowInput value={person.title} placeholder="Chức vụ" onChange={(title) => onChange({ ...person, title })} />
        <IconButton title={removeTitle} tone="danger" onClick={onRemove} icon={Trash2} />
      </div>
      <div className="grid gap-2 md:grid-cols-2">
        {children}
        <RowSelect label="Chữ ký" value={offered(images, person.signatureId)} options={images} onChange={(id) => onChange(withImage(person, "signatureId", id))} />
      </div>
    </div>
  );
}

/** A field of a row: its placeholder is also its name. */
function RowInput({ value, placeholder, onChange }: { value: string | undefined; placeholder: string; onChange: (text: string) => void }) {
  return <input type="text" aria-label={placeholder} placeholder={placeholder} value={value ?? ""} onChange={(e) => onChange(e.target.value)} className={inputClass} />;
}

function RowSelect({ label, value, options, onChange }: { label: string; value: string; options: readonly SelectOption[]; onChange: (value: string) => void }) {
  return (
    <select aria-label={label} value={value} onChange={(e) => onChange(e.target.value)} className={inputClass}>
      {options.map((o) => (
        <option key={o.value} value={o.value}>
          {o.label}
        </option>
      ))}
    </select>
  );
}

function ContractorDirectory({
  selectedId,
  onSelect,
  search,
  onSearch,
}: {
  selectedId: string | null;
  onSelect: (id: string | null) => void;
  search: string;
  onSearch: (text: string) => void;
}) {
  const actions = useActions();
  const directory = useStore((s) => s.workspace.partyBDirectory);
  const listed = useMemo(() => filterDirectory(directory, search), [directory, search]);
  const entry = shownEntry(directory, selectedId, search);

  const add = () => {
    const created = newDirectoryEntry();
    actions.upsertPartyB(created);
    onSelect(created.id);
    actions.notify("Đã thêm nhà thầu / đối tác mới.", "success");
  };

  const list = (
    <>
      <div className="flex items-center gap-1">
        <label className="relative min-w-0 flex-1">
          <Search size={15} className="pointer-events-none absolute left-2.5 top-1/2 -translate-y-1/2 text-slate-400" />
          <input
            type="search"
            aria-label="Tìm nhà thầu"
            value={search}
            onChange={(e) => onSearch(e.target.value)}
            placeholder="Tìm tên công ty, MST..."
            className={`${inputClass} pl-8`}
          />
        </label>
        <IconButton title="Thêm đối tác mới" onClick={add} icon={Plus} />
      </div>
      {listed.length === 0 ? (
        <p data-testid="directory-empty" className="px-2 py-6 text-center text-sm text-slate-500 dark:text-slate-400">
          Chưa có nhà thầu nào. Bấm “+” để thêm hoặc dùng “Quét nạp từ thư mục Word cũ”.
        </p>
      ) : (
        <ul className="flex flex-col gap-1" aria-label="Danh bạ Bên B">
          {listed.map((e) => (
            <RegisterEntry key={e.id} testId="directory-entry" shown={e.id === entry?.id} onShow={() => onSelect(e.id)}>
              <span className="line-clamp-2 text-sm font-semibold text-slate-900 dark:text-white">{e.name}</span>
              <span className="block text-xs text-slate-500 dark:text-slate-400">MST: {e.taxCode || "—"}</span>
              <span className="block text-xs text-slate-500 dark:text-slate-400">{e.representativeName}</span>
            </RegisterEntry>
          ))}
        </ul>
      )}
    </>
  );

  return (
    <RegisterLayout columns="lg:grid-cols-[20rem_minmax(0,1fr)]" list={list}>
      {entry ? (
        <EntryForm key={entry.id} entry={entry} onDeleted={() => onSelect(null)} />
      ) : (
        <div className={`${frame} flex flex-col items-center justify-center gap-2 p-10 text-sm text-slate-500 dark:text-slate-400`}>
          <UserRound size={32} />
          Chọn một công ty bên trái hoặc thêm mới để chỉnh sửa.
        </div>
      )}
    </RegisterLayout>
  );
}

function EntryForm({ entry, onDeleted }: { entry: PartyBProfile; onDeleted: () => void }) {
  const actions = useActions();
  const signatures = useStore((s) => s.workspace.signatures);
  const images = imageChoices(signatures, "-- Không gắn --");
  const save = (next: PartyBProfile) => actions.upsertPartyB(next);
  const text = (key: keyof PartyBProfile) => (value: string) => save({ ...entry, [key]: value });

  const remove = async () => {
    if (!(await actions.confirmDialog(deleteEntryQuestion(entry)))) return;
    actions.deletePartyB(entry.id);
    onDeleted();
  };

  return (
    <section data-testid="entry-form" className={`${frame} flex flex-col gap-4 p-5`}>
      <FormHeading title="Hồ sơ Nhà thầu / Đối tác (Bên B)" note="Dùng để chọn nhanh cho Bên B trên Hợp đồng hoặc chọn làm Đơn vị báo giá cạnh tranh.">
        <button type="button" className={`${secondaryButton} text-red-600 dark:text-red-400`} onClick={() => void remove()}>
          <Trash2 size={15} /> Xóa
        </button>
      </FormHeading>
      <div className="grid gap-3 md:grid-cols-2">
        <TextField label="Tên đầy đủ nhà thầu (IN HOA)" value={entry.name} onChange={text("name")} className="md:col-span-2" />
        <TextField label="Địa chỉ" value={entry.address} onChange={text("address")} className="md:col-span-2" />
        <TextField label="Mã số thuế" value={entry.taxCode} onChange={text("taxCode")} />
        <TextField label="Điện thoại" value={entry.phone} onChange={text("phone")} />
        <div className="grid grid-cols-[6rem_minmax(0,1fr)] gap-2">
          <SelectField label="Danh xưng" value={entry.salutation} options={salutations} onChange={text("salutation")} />
          <TextField label="Người đại diện" value={entry.representativeName} onChange={text("representativeName")} />
        </div>
        <TextField label="Chức vụ" value={entry.representativeTitle} onChange={text("representativeTitle")} />
        <TextField
          label="Giấy ủy quyền Bên B (nếu có)"
          value={entry.authorizationText}
          onChange={text("authorizationText")}
          placeholder="Để trống nếu Giám đốc ký trực tiếp"
          className="md:col-span-2"
        />
        <TextField
          label="Tên đơn vị thụ hưởng (Chuyển khoản)"
          value={entry.beneficiaryName}
          onChange={text("beneficiaryName")}
          placeholder="Mặc định giống tên nhà thầu"
          className="md:col-span-2"
        />
        <TextField label="Số tài khoản ngân hàng" value={entry.bankAccount} onChange={text("bankAccount")} />
        <TextField label="Tên Ngân hàng & Chi nhánh" value={entry.bankName} onChange={text("bankName")} />
        <SelectField
          label="Chữ ký mặc định (từ Kho chữ ký)"
          className="md:col-span-2"
          value={offered(images, entry.signatureId)}
          options={images}
          onChange={(id) => save(withImage(entry, "signatureId", id))}
        />
        <SelectField
          label="Con dấu mặc định (từ Kho chữ ký)"
          className="md:col-span-2"
          value={offered(images, entry.stampId)}
          options={images}
          onChange={(id) => save(withImage(entry, "stampId", id))}
        />
      </div>
    </section>
  );
}

const directoryTabs = ["partyA", "partyB"] as const;

/** The tab a key moves to from `current`, or null for a key that does not move. */
function tabByKey(key: string, current: (typeof directoryTabs)[number]): (typeof directoryTabs)[number] | null {
  const at = directoryTabs.indexOf(current);
  const count = directoryTabs.length;
  if (key === "ArrowRight" || key === "ArrowDown") return directoryTabs[(at + 1) % count]!;
  if (key === "ArrowLeft" || key === "ArrowUp") return directoryTabs[(at + count - 1) % count]!;
  if (key === "Home") return directoryTabs[0];
  if (key === "End") return directoryTabs[count - 1]!;
  return null;
}
