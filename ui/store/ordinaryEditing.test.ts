// Sequences of the program's own operations × the next start: whatever they store, in the text the autosave writes,
// loads as it was stored, with nothing repaired, no notice and no copy set aside. The operations that copy records
// (account toggles, duplicates, templates, built-in data, imports, merges, remembered images, restores) are driven
// through the store as the screens drive them.
import type { ScannedDocument } from "../host";
import { defaultLegalBasisLibrary, migrateWorkspace, signatureSlots, type Contract, type ContractType, type Workspace } from "../model";
import { assignSlot, newSignatureImage } from "../components/signatureRecords";
import { rememberedPartyA, rememberedPartyB } from "../features/editor/dialogs/signatureRemember";
import { addExtraArticle } from "../features/editor/steps/clauseUpdates";
import {
  addCompetitiveQuote,
  addHandoverLink,
  chooseQuoteVendor,
  setQuotePrice,
  suggestQuotePrices,
} from "../features/editor/steps/handover";
import {
  addGroup,
  addItem,
  addPhase,
  addScheduleColumn,
  addScheduleRow,
  addScriptRow,
  addSplit,
  setScheduleCell,
  setSplitAccounts,
} from "../features/editor/steps/items";
import { addLegalBasis, reloadLegalBases } from "../features/editor/steps/legal";
import {
  addAccountLine,
  applyHandoverStaff,
  applyPartyAProfile,
  applyPartyBEntry,
  applySigner,
  currentProfile,
  patchAccountLine,
  removeAccountLine,
  savePartyB,
  setPartyBField,
  toggleAccount,
  toggleableAccounts,
} from "../features/editor/steps/parties";
import { loadBuiltInData, newDirectoryEntry, withRowAdded } from "../features/library/directoryModel";
import { customEntry, moveEntry } from "../features/library/legalBasisList";
import { exportBackup, restoreBackupText } from "../features/settings/backup";
import { dataUrl, signaturePng } from "../test/documents/fixtures";
import { fakeHost, type FakeHost } from "../test/fakeHost";
import { createAppStore, type AppStore } from "./appStore";
import { runFolderImport, type FolderImportOptions } from "./folderImport";

type Change = (contract: Contract) => Contract;

let stores: AppStore[] = [];
afterEach(() => {
  stores.forEach((s) => s.dispose());
  stores = [];
  vi.restoreAllMocks();
});

const doc = (...paragraphs: string[]): ScannedDocument => ({ fileName: "x.docx", paragraphs });
/** A folder of old Word files: the client, a known firm, two new firms (one twice, with another name). */
const folder = [
  doc("Tên Chủ đầu tư: Sở Văn hóa Tỉnh", "Tài khoản: 9527 tại Kho bạc Nhà nước Tỉnh", "Đại diện: Ông Trần Văn Một", "Chức vụ: Giám đốc"),
  doc("Tên nhà thầu: Công ty TNHH Hai Lúa", "Mã số thuế: 0311", "Địa chỉ: 2 Phố B"),
  doc("Tên nhà thầu: Công ty TNHH Ba Sao", "Địa chỉ: 3 Phố C"),
  doc("Tên nhà thầu: CÔNG TY TNHH HAI LÚA MỚI", "Mã số thuế: 0311"),
];
const importOptions: FolderImportOptions = {
  desktopOnly: "Chỉ trên máy tính.",
  dialogTitle: "Chọn thư mục",
  done: (files, added) => `Đã quét ${files} tệp, thêm ${added}.`,
  target: (ws) => ws.partyAProfiles.find((p) => p.id === ws.defaultPartyAId) ?? ws.partyAProfiles[0],
};

interface Session {
  fake: FakeHost;
  store: AppStore;
  ws(): Workspace;
  /** The contract put first last (created, duplicated). */
  first(): Contract;
  /** Each change in turn to the first contract, as a step screen hands it to the store. */
  edit(...changes: (Change | null)[]): void;
  create(type: ContractType): Contract;
  importFolder(): Promise<unknown>;
  loadBuiltIns(): Promise<unknown>;
  /** "Remember" of the assignment dialog over the first contract. */
  remember(): void;
}

async function session(): Promise<Session> {
  const fake = fakeHost({ dialogAnswer: "/home/an/Hồ sơ cũ", answers: { scan_docx_folder: folder } });
  const store = createAppStore(fake.host);
  stores.push(store);
  await store.start();
  const { actions } = store;
  const ws = () => store.getState().workspace;
  const first = () => ws().contracts[0];
  return {
    fake,
    store,
    ws,
    first,
    edit: (...changes) => changes.forEach((change) => change && actions.updateContract(first().id, change)),
    create: (type) => actions.createContract(type),
    importFolder: () => runFolderImport({ host: fake.host, getWorkspace: ws, actions, setBusy: () => {} }, importOptions),
    // The clerk answers the question about a changed built-in profile with yes.
    loadBuiltIns: () => loadBuiltInData(ws(), { ...actions, confirmDialog: () => Promise.resolve(true) }),
    remember() {
      const profileA = rememberedPartyA(first(), ws());
      if (profileA) actions.upsertPartyA(profileA);
      const profileB = rememberedPartyB(first(), ws().partyBDirectory, ws().signatures);
      if (profileB) actions.upsertPartyB(profileB);
    },
  };
}

const profileOf = (s: Session) => currentProfile(s.ws().partyAProfiles, s.first());
/** Every account toggle of the contract's profile, pressed once. */
const pressToggles = (s: Session) => s.edit(...toggleableAccounts(profileOf(s)).map((account) => toggleAccount(account)));
/** Every slot of the first contract given a new image, as the assignment dialog's upload does. */
function assignEverySlot(s: Session): void {
  for (const slot of signatureSlots) {
    const image = newSignatureImage({ name: slot.label, roleHint: slot.roleHint, dataUrl: dataUrl(signaturePng), widthMm: 36 });
    s.store.actions.upsertSignature(image);
    s.edit(assignSlot(slot.key, image.id));
  }
}

const sequences: [string, (s: Session) => Promise<void> | void][] = [
  [
    "an account line edited, then its profile account selected again, twice",
    (s) => {
      s.create("design");
      s.edit(patchAccountLine(0, { accountNumber: "0000 sửa tay" }));
      pressToggles(s);
      s.edit(patchAccountLine(1, { bankName: "Ngân hàng khác" }));
      pressToggles(s);
      pressToggles(s);
    },
  ],
  [
    "account lines added by hand, removed by place, and splits made from repeated lines",
    (s) => {
      s.create("tvc");
      s.edit(addAccountLine(), addAccountLine(), patchAccountLine(0, { accountNumber: "1" }), removeAccountLine(1));
      pressToggles(s);
      s.edit(setSplitAccounts(true), addSplit);
    },
  ],
  [
    "a contract duplicated, the copy edited and duplicated again",
    (s) => {
      s.create("website");
      s.store.actions.duplicateContract(s.first().id);
      s.edit(addItem, addPhase, addScheduleColumn);
      s.store.actions.duplicateContract(s.first().id);
      s.store.actions.duplicateContract(s.ws().contracts[2].id);
    },
  ],
  [
    "saved as a template, contracts made from it, and a template of one of them",
    (s) => {
      s.create("event_media");
      s.edit(addItem, addGroup, addScheduleRow, addExtraArticle(), addLegalBasis("Căn cứ thêm;"));
      const template = s.store.actions.saveContractAsTemplate(s.first(), "Mẫu sự kiện", "");
      s.store.actions.createContract("design", template);
      s.store.actions.createContract("design", template);
      s.store.actions.saveContractAsTemplate(s.first(), "Mẫu sự kiện", "");
      s.store.actions.createContract("design", s.ws().customTemplates[0]);
    },
  ],
  [
    "the built-in data loaded twice",
    async (s) => {
      await s.loadBuiltIns();
      await s.loadBuiltIns();
    },
  ],
  [
    "a built-in firm renamed, with another tax code, then the built-in data loaded",
    async (s) => {
      const [firm] = s.ws().partyBDirectory;
      s.store.actions.upsertPartyB({ ...firm, name: "CÔNG TY TNHH THẬT", taxCode: "0101010101" });
      s.store.actions.upsertPartyA({ ...s.ws().partyAProfiles[0], phone: "0999" });
      await s.loadBuiltIns();
      await s.loadBuiltIns();
    },
  ],
  [
    "a folder of Word files imported twice, then the built-in data loaded",
    async (s) => {
      await s.importFolder();
      await s.importFolder();
      await s.loadBuiltIns();
      s.create("production");
      s.edit(applyPartyAProfile(profileOf(s)!));
      pressToggles(s);
    },
  ],
  [
    "images given to every slot and remembered twice, then a contract made from the profile",
    (s) => {
      s.create("design");
      s.edit(applyPartyBEntry(s.ws().partyBDirectory[1]));
      assignEverySlot(s);
      s.remember();
      assignEverySlot(s);
      s.remember();
      s.create("design");
      s.edit(applyPartyBEntry(s.ws().partyBDirectory[1]));
    },
  ],
  [
    "party B saved to the directory, changed and saved again, and chosen as a quotation's vendor",
    (s) => {
      s.create("visual_video");
      s.edit(setPartyBField("address", "1 Phố A"));
      for (let n = 0; n < 2; n++) {
        const saved = savePartyB({ ...s.first().partyB, name: "CÔNG TY TNHH MỚI" }, s.ws().partyBDirectory);
        if (saved.kind !== "saved") throw new Error(saved.message);
        s.store.actions.upsertPartyB(saved.entry);
        s.edit(saved.link);
      }
      s.store.actions.upsertPartyB(newDirectoryEntry());
      const quote = s.first().competitiveQuotes[0];
      s.edit(chooseQuoteVendor(quote.id, s.ws().partyBDirectory, s.first().partyB.profileId ?? ""));
    },
  ],
  [
    "a profile given rows, chosen, and its signer and staff picked",
    (s) => {
      let profile = withRowAdded(withRowAdded(withRowAdded(s.ws().partyAProfiles[0], "bankAccounts"), "representatives"), "handoverStaff");
      profile = { ...profile, bankAccounts: profile.bankAccounts.map((a, i) => ({ ...a, accountNumber: a.accountNumber || `77${i}` })) };
      s.store.actions.upsertPartyA(profile);
      s.create("production");
      s.edit(applyPartyAProfile(profile), applySigner(profile.representatives.at(-1)!), applyHandoverStaff(profile.handoverStaff.at(-1)!));
      pressToggles(s);
      pressToggles(s);
      s.edit(applyPartyAProfile(profile));
      pressToggles(s);
    },
  ],
  [
    "every row of the items, legal-basis and handover steps added, priced and filled",
    (s) => {
      s.create("event_media");
      s.edit(addItem, addGroup, addItem, addScheduleColumn, addScheduleColumn, addScheduleRow, addPhase, addPhase, addScriptRow);
      const row = s.first().eventScheduleRows[0];
      const column = s.first().eventScheduleColumns!.at(-1)!;
      const item = s.first().items.find((x) => x.isGroupHeader !== true)!;
      s.edit(setScheduleCell(row.id, column.id, "Ô mới"), reloadLegalBases(s.ws().legalBasisLibrary), addLegalBasis("Căn cứ riêng;"));
      s.edit(addHandoverLink(), addCompetitiveQuote(), addExtraArticle(), addExtraArticle(), setSplitAccounts(true), addSplit);
      const [quote] = s.first().competitiveQuotes;
      s.edit(suggestQuotePrices(quote.id, 5), setQuotePrice(quote.id, item.id, 1_234_000), setQuotePrice(quote.id, item.id, null));
    },
  ],
  [
    "the legal-basis library extended, put back to the standard one twice, and copied into a contract each time",
    (s) => {
      s.create("design");
      for (let n = 0; n < 2; n++) {
        const library = [...s.ws().legalBasisLibrary, customEntry("Riêng", "Căn cứ riêng;")!];
        s.store.actions.setLegalBasisLibrary(moveEntry(library, library.at(-1)!.id, -1));
        s.edit(reloadLegalBases(s.ws().legalBasisLibrary));
        s.store.actions.setLegalBasisLibrary(defaultLegalBasisLibrary());
        s.edit(reloadLegalBases(s.ws().legalBasisLibrary));
      }
    },
  ],
  [
    "a backup of edited work restored, then edited again",
    async (s) => {
      s.create("design");
      s.edit(patchAccountLine(0, { accountNumber: "0000 sửa tay" }));
      pressToggles(s);
      await exportBackup(s.fake.host, s.ws(), s.store.actions);
      const [{ json }] = s.fake.argsOf("export_backup_file");
      restoreBackupText(json, "desktop", s.store.actions);
      s.store.actions.duplicateContract(s.ws().contracts[0].id);
      pressToggles(s);
    },
  ],
];

describe("what ordinary editing stores loads unrepaired", () => {
  it.each(sequences)("%s", async (_name, run) => {
    const warned = vi.spyOn(console, "warn").mockImplementation(() => {});
    const s = await session();
    await run(s);
    await s.store.flush();
    // Nothing the sequence restored was repaired either.
    expect(warned.mock.calls.filter(([what]) => String(what).startsWith("Repaired"))).toEqual([]);
    const json = s.fake.argsOf("save_workspace_data").at(-1)!.json;
    const read = migrateWorkspace(json);
    expect(read.ok && read.repairs).toEqual([]);

    const next = fakeHost({ answers: { load_workspace_data: json } });
    const store = createAppStore(next.host);
    stores.push(store);
    await store.start();
    expect(store.getState().toasts.map((t) => t.message)).toEqual([]);
    expect(next.argsOf("export_backup_file")).toEqual([]);
    expect(store.getState().workspace).toEqual(JSON.parse(json));
  });
});
