// Records of the workspace document: the one JSON text that holds all user data.
//
// Members are declared in stored order; the factories create them in that order, so
// JSON.stringify(workspace, null, 2) is the stored text. Optional members are left out
// of the text when they have no value (never null, except LineItem.manualAmount).
// Dates are local calendar dates "YYYY-MM-DD"; timestamps are ISO 8601 UTC with
// milliseconds. Amounts are whole đồng. "Rich" texts hold the mini-markup (plain text,
// "\n" line breaks, only <b>, <i>, <u>).

/** Local calendar date, "YYYY-MM-DD". */
export type IsoDate = string;
/** ISO 8601 UTC timestamp with milliseconds. */
export type Timestamp = string;
/** Mini-markup text. */
export type RichText = string;

// ---------------------------------------------------------------------------
// Enumerations

export type Theme = "light" | "dark";
export type MarginPreset = "nd30_2020" | "legacy_template" | "custom";
export type ExportMode = "split" | "merged";
export type ExportFormat = "docx" | "both" | "pdf";
export type LegalBasisCategory = "law" | "procurement" | "custom";
export type SignatureRoleHint = "partyA" | "partyB" | "staff" | "leader" | "accountant" | "stamp";
/** The six catalogue types; "custom" is offered only in the general step. */
export type CatalogueContractType = "design" | "production" | "tvc" | "visual_video" | "event_media" | "website";
export type ContractType = CatalogueContractType | "custom";
export type VatMode = "included" | "excluded_added";
export type ClauseSet = "10_clauses" | "9_clauses";
export type ContractStatus = "draft";

// ---------------------------------------------------------------------------
// Workspace root, settings and library records

export interface Workspace {
  schemaVersion: number;
  theme: Theme;
  settings: AppSettings;
  partyAProfiles: PartyAProfile[];
  defaultPartyAId: string;
  partyBDirectory: PartyBProfile[];
  legalBasisLibrary: LegalBasisEntry[];
  customTemplates: CustomTemplate[];
  signatures: SignatureImage[];
  contracts: Contract[];
}

export interface AppSettings {
  preset: MarginPreset;
  marginTopMm: number;
  marginBottomMm: number;
  marginLeftMm: number;
  marginRightMm: number;
  fontSizePt: number;
  lineSpacing: number;
  showPageNumbers: boolean;
  defaultCity: string;
  defaultExportMode: ExportMode;
  defaultExportFormat: ExportFormat;
  includeSignaturesByDefault: boolean;
  autoCheckUpdates: boolean;
  updateManifestUrl: string;
}

export interface BankAccount {
  id: string;
  label: string;
  accountNumber: string;
  bankName: string;
}

export interface Representative {
  id: string;
  salutation: string;
  fullName: string;
  title: string;
  authorizationText: string;
  signatureId?: string;
}

export interface HandoverStaff {
  id: string;
  salutation: string;
  fullName: string;
  title: string;
  department: string;
  signatureId?: string;
}

/** A client body ("Bên A"). */
export interface PartyAProfile {
  id: string;
  governingAgency?: string;
  name: string;
  shortName: string;
  unitCode: string;
  address: string;
  taxCode: string;
  phone: string;
  email: string;
  defaultLocation: string;
  defaultFundingSource: string;
  bankAccounts: BankAccount[];
  representatives: Representative[];
  handoverStaff: HandoverStaff[];
  departmentHeadName: string;
  paymentAccountantName: string;
  chiefAccountantName: string;
  unitHeadName: string;
  unitHeadTitle: string;
  stampId?: string;
}

/** A contractor or supplier ("Bên B") of the directory. */
export interface PartyBProfile {
  id: string;
  name: string;
  shortName: string;
  address: string;
  taxCode: string;
  phone: string;
  salutation: string;
  representativeName: string;
  representativeTitle: string;
  authorizationText: string;
  beneficiaryName: string;
  bankAccount: string;
  bankName: string;
  notes?: string;
  signatureId?: string;
  stampId?: string;
}

export interface LegalBasisEntry {
  id: string;
  label: string;
  text: string;
  enabledByDefault: boolean;
  category: LegalBasisCategory;
}

/** The members of a contract that a saved template keeps, in this order. */
export const templateSnapshotKeys = [
  "contractType",
  "objectLinePrefix",
  "article2LeadIn",
  "itemColumnTitle",
  "legalBases",
  "useRomanGroups",
  "items",
  "vatMode",
  "vatRate",
  "vatNoteText",
  "useEventSchedule",
  "eventScheduleRows",
  "useMultiPhase",
  "phases",
  "useScriptAnnex",
  "clauses",
] as const satisfies readonly (keyof Contract)[];

export type TemplateSnapshot = Pick<Contract, (typeof templateSnapshotKeys)[number]>;

export interface CustomTemplate {
  id: string;
  name: string;
  description: string;
  baseType: ContractType;
  createdAt: Timestamp;
  snapshot: TemplateSnapshot;
}

export interface SignatureImage {
  id: string;
  name: string;
  roleHint: SignatureRoleHint;
  dataUrl: string;
  widthMm: number;
  createdAt: Timestamp;
}

// ---------------------------------------------------------------------------
// Contract and its nested records

export interface ContractLegalBasis {
  id: string;
  text: string;
  enabled: boolean;
}

export interface ContractPartyA {
  profileId: string;
  governingAgency: string;
  name: string;
  shortName: string;
  unitCode: string;
  address: string;
  taxCode: string;
  phone: string;
  email: string;
  selectedAccounts: BankAccount[];
  salutation: string;
  representativeName: string;
  representativeTitle: string;
  useAuthorization: boolean;
  authorizationText: string;
  signatureId?: string;
  stampId?: string;
  handoverReceiverName: string;
  handoverReceiverTitle: string;
  handoverReceiverSalutation: string;
  handoverReceiverSignatureId?: string;
  departmentHeadSignatureId?: string;
  paymentAccountantSignatureId?: string;
  chiefAccountantSignatureId?: string;
}

export interface ContractPartyB {
  profileId?: string;
  name: string;
  shortName: string;
  address: string;
  taxCode: string;
  phone: string;
  salutation: string;
  representativeName: string;
  representativeTitle: string;
  useAuthorization: boolean;
  authorizationText: string;
  beneficiaryName: string;
  bankAccount: string;
  bankName: string;
  signatureId?: string;
  stampId?: string;
}

export interface ItemColumns {
  sttLabel: string;
  contentLabel: string;
  unitLabel: string;
  quantityLabel: string;
  unitPriceLabel: string;
  amountLabel: string;
  noteLabel: string;
  showUnit: boolean;
  showQuantity: boolean;
  showUnitPrice: boolean;
  showAmount: boolean;
  showNote: boolean;
}

/** An item row of the item table. */
export interface ItemRow {
  id: string;
  /** Absent (or false) on an item row. */
  isGroupHeader?: false;
  title: string;
  specs: RichText;
  unit: string;
  quantity: number;
  unitPrice: number;
  note?: string;
  /** A fixed amount replacing quantity × unit price; null means none. */
  manualAmount?: number | null;
  hideQuantityPrice?: boolean;
}

/** A group row: its amount is the sum of the items after it up to the next group. */
export interface GroupRow {
  id: string;
  isGroupHeader: true;
  groupRoman: string;
  title: string;
  specs: RichText;
  unit: string;
  quantity: number;
  unitPrice: number;
}

export type LineItem = ItemRow | GroupRow;

export interface AccountSplit {
  id: string;
  accountNumber: string;
  bankName: string;
  amount: number;
}

export interface ScheduleColumn {
  id: string;
  label: string;
  widthPercent: number;
}

export interface ScheduleRow {
  id: string;
  content: RichText;
  timeText: RichText;
  location: RichText;
  /** Rich text per added column id; a missing key prints empty. */
  extraCells?: Record<string, RichText>;
}

export interface HandoverLink {
  id: string;
  label: string;
  url: string;
}

export interface Phase {
  id: string;
  phaseTitle: string;
  dateRange: string;
  summary: RichText;
  deliverables: RichText;
  handoverDate: IsoDate;
  handoverEmail: string;
  handoverLinks: HandoverLink[];
}

export interface ScriptRow {
  id: string;
  voice: RichText;
  displayText: RichText;
}

export interface ExtraArticle {
  id: string;
  title: string;
  /** Each "\n" starts a paragraph. */
  bodyHtml: RichText;
}

export interface Clauses {
  clauseSet: ClauseSet;
  article3Title?: string;
  article3PartyA: RichText[];
  article4Title?: string;
  article4PartyB: RichText[];
  advancePaymentText: RichText;
  paymentMethodText: RichText;
  contractFormLabel: string;
  copiesCount: number;
  article7Title: string;
  article7Body: RichText[];
  article8Title: string;
  article8Body: RichText[];
  article9Title: string;
  article9Body: RichText[];
  article10Title: string;
  article10Body: RichText[];
  extraArticles?: ExtraArticle[];
}

export interface CompetitiveQuote {
  id: string;
  label: string;
  vendorName: string;
  vendorAddress: string;
  vendorTaxCode: string;
  vendorSalutation: string;
  vendorRepName: string;
  vendorRepTitle: string;
  vendorAccount: string;
  quoteDate: IsoDate;
  validityDays: number;
  /** Unit price per LineItem id; a missing item takes the contract's price. */
  itemUnitPrices: Record<string, number>;
  partyBId?: string;
  signatureId?: string;
  stampId?: string;
}

export interface PaymentAdvance {
  documentNumber: string;
  documentDate: IsoDate;
  requesterName: string;
  department: string;
  previousAdvanceRemaining: number;
  currentAdvanceAmount: number;
  fundingSource: string;
  descriptionOverride: string;
  departmentHeadName: string;
  paymentAccountantName: string;
  chiefAccountantName: string;
  unitHeadName: string;
}

export interface PaymentProposal {
  proposalNumber: string;
  proposalDate: IsoDate;
  governingAgency: string;
  recipientTitle: string;
  subjectOverride: string;
  introText: RichText;
  timeLabel: string;
  timeValueOverride: string;
  contentDetailsHtml: RichText;
  costLeadIn: string;
  closingText: string;
  invoiceNumber: string;
  invoiceDate: IsoDate;
  requesterName: string;
  requesterTitle: string;
  departmentName: string;
  departmentHeadTitle: string;
  departmentHeadName: string;
  /** Absent or empty prints defaultOpinionSections. */
  opinionSections?: string[];
  notes: string;
}

export interface Contract {
  id: string;
  createdAt: Timestamp;
  updatedAt: Timestamp;
  status: ContractStatus;
  contractType: ContractType;
  city: string;
  contractNumber: string;
  contractDate: IsoDate;
  acceptanceNumber: string;
  acceptanceDate: IsoDate;
  liquidationNumber: string;
  liquidationDate: IsoDate;
  handoverDate: IsoDate;
  mainQuoteDate: IsoDate;
  mainQuoteValidityDays: number;
  executionStartDate: IsoDate;
  executionEndDate: IsoDate;
  subjectName: string;
  objectLinePrefix: string;
  /** "{subject}" stands for subjectName. */
  article2LeadIn: string;
  deliveryLocation: string;
  signLocationShort: string;
  itemColumnTitle: string;
  legalBases: ContractLegalBasis[];
  negotiationMinutesDate: IsoDate;
  useNegotiationBasis: boolean;
  awardDecisionNumber: string;
  awardDecisionDate: IsoDate;
  awardDecisionPackageName: string;
  useAwardDecisionBasis: boolean;
  partyA: ContractPartyA;
  partyB: ContractPartyB;
  useRomanGroups: boolean;
  /** May be absent in stored data: read through effectiveItemColumns. */
  itemColumns?: ItemColumns;
  items: LineItem[];
  vatMode: VatMode;
  vatRate: number;
  vatNoteText: string;
  useSplitAccounts: boolean;
  accountSplits: AccountSplit[];
  designImageDataUrl?: string;
  designImageCaption: string;
  useEventSchedule: boolean;
  eventScheduleTitleDate: IsoDate;
  /** May be absent or empty in stored data: read through effectiveScheduleColumns. */
  eventScheduleColumns?: ScheduleColumn[];
  eventScheduleRows: ScheduleRow[];
  useMultiPhase: boolean;
  phases: Phase[];
  multiPhaseNote: string;
  handoverIntroVerb: string;
  handoverEmail: string;
  handoverLinks: HandoverLink[];
  handoverFooterNote: string;
  useScriptAnnex: boolean;
  scriptAnnexTitle: string;
  scriptRows: ScriptRow[];
  clauses: Clauses;
  competitiveQuotes: CompetitiveQuote[];
  paymentAdvance: PaymentAdvance;
  paymentProposal: PaymentProposal;
  showSignatures: boolean;
}

// ---------------------------------------------------------------------------
// Catalogue and helper records

export interface ContractTypeInfo {
  id: CatalogueContractType;
  name: string;
  shortDesc: string;
  badge: string;
  /** Badge colour as style classes: a background colour with white text. */
  accent: string;
}

export interface ParsedDate {
  year: number;
  month: number;
  day: number;
}

export type SignatureSlotKey =
  | "partyASig"
  | "partyAStamp"
  | "partyBSig"
  | "partyBStamp"
  | "staffSig"
  | "deptHeadSig"
  | "payAccSig"
  | "chiefAccSig";

export interface SignatureSlot {
  key: SignatureSlotKey;
  label: string;
  hint: string;
  roleHint: SignatureRoleHint;
  /** The image id the slot holds, if any. */
  getValue: (contract: Contract) => string | undefined;
  /** A copy of the contract with the slot set to imageId, or its field removed when none is given. */
  apply: (contract: Contract, imageId?: string | null) => Contract;
}

/**
 * Result of the loading migration. On failure the stored text could not be read as a
 * workspace; the caller keeps the raw text safe and goes on with defaultWorkspace().
 */
export type MigrationResult = { ok: true; workspace: Workspace; repairs: string[] } | { ok: false; reason: string };
