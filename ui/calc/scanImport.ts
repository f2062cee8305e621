// Reading party particulars out of the paragraph texts of old Word files (the folder scan's reply), and laying
// them over the workspace's client profile and contractor directory. Every text taken from a file stays plain
// text: nothing here interprets markup or entities, and no text from a file ever becomes part of a pattern or a
// property name (working tables are Maps).

import {
  newId,
  type BankAccount,
  type HandoverStaff,
  type PartyAProfile,
  type PartyBProfile,
  type Representative,
} from "../model";

/** One scanned Word file as the folder scan returns it; only `paragraphs` is read. */
export interface ScannedParagraphs {
  paragraphs: readonly string[];
}

/** The client particulars a scan found: only the texts it found, and always the three lists. */
export type ScannedPartyA = Partial<
  Pick<PartyAProfile, "name" | "shortName" | "unitCode" | "address" | "taxCode" | "phone" | "email" | "defaultLocation">
> &
  Pick<PartyAProfile, "bankAccounts" | "representatives" | "handoverStaff">;

/** Result of one parse: the client record (null when no document gave one), the contractors, the files read. */
export interface FolderScanResult {
  partyA: ScannedPartyA | null;
  partyBList: PartyBProfile[];
  scannedFilesCount: number;
}

/** How much of a paragraph the patterns read; longer paragraphs are cut here (particulars are short lines). */
export const scannedParagraphLimit = 4000;

/** Runs of white space (tab, line breaks, the Unicode blanks, U+FEFF) become one blank; the ends are trimmed. */
export function normalizeSpaces(text: string): string {
  return text.replace(/\s+/gu, " ").trim();
}

/** Splits a leading "Ông"/"Bà" (any case, optional ".") off a person's name; without one the salutation is "Ông". */
export function splitSalutation(text: string): { salutation: string; name: string } {
  const normalized = normalizeSpaces(text);
  const match = salutationPattern.exec(normalized);
  if (!match) return { salutation: "Ông", name: normalized };
  return { salutation: salutationOf(match[1]), name: normalizeSpaces(match[2]) };
}

const re = (source: string) => new RegExp(source, "iu");

const salutationPattern = re("^(Ông|Bà|ông|bà)\\.?\\s+(.+)$");
const salutationOf = (word: string) => (word.toLowerCase().startsWith("b") ? "Bà" : "Ông");

// Client block
const clientLabel = re("^Tên Chủ đầu tư\\s*:");
const clientStop = re("^(?:Nhà thầu|Bên B|Hai bên|Tên nhà thầu\\s*:)");
const addressLabel = re("^Địa chỉ\\s*:");
const taxCodeLabel = re("^Mã số thuế\\s*:");
const phoneLabel = re("^Điện thoại\\s*:");
const accountLabel = re("^Tài khoản\\s*:");
const accountAtSplit = re("[-.]?\\s*Tại\\s*:");
const atLabel = re("^Tại\\s*:");
const representativeStart = re("^Đại diện");
const representativeLabel = re("^Đại diện[^:]*:");
const titleLabel = re("^Chức vụ\\s*:");
const authorizationStart = re("^\\(?Theo giấy [Ủu]y quyền");
// Contractor block
const contractorLabel = re("^Tên nhà thầu\\s*:");
const contractorStop = re("^(?:Hai bên|Điều 1|1\\.\\s*Nội dung)");
const contractorTitleSplit = re("\\.?\\s*Chức vụ\\s*:");
const beneficiaryLabel = re("^Tên đơn vị thụ hưởng\\s*:");
const accountStart = re("^Tài khoản");
const accountAnyLabel = re("^Tài khoản[^:]*:");
const bankDetails = re("^([0-9.\\s-]+)\\s*(?:tại\\s+|Ngân hàng\\s*:?\\s*)(.+)$");
const bankPrefix = re("^Ngân hàng\\s*:?\\s*");
// Letterhead of a quotation
const letterheadName = re("^CÔNG TY\\s+");
const letterheadStop = re("^BẢNG BÁO GIÁ");
const letterheadRepresentativeLabel = re("^Đại diện\\s*:");
const letterheadTitleSplit = re("Chức vụ\\s*:");
const addressStart = re("^Địa chỉ");
const taxCodeStart = re("^Mã số thuế");
// A name left unfilled in an exported set: a company word at most, then only dots, ellipses and blanks
const placeholderName = re("^(?:CÔNG TY(?:\\s+(?:TNHH|CỔ PHẦN))?)?[\\s.…]*$");
// Anywhere in a paragraph
const emailPattern = re("[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}");
const unitCodePattern = re("^Mã đơn vị\\s*:\\s*([0-9A-Za-z]+)");
const staffPattern = re("Đại diện\\s+(ông|bà)\\s+(.+?)\\s+Chức vụ\\s*:\\s*(.+)$");
const payerPattern = re("Họ và tên người thanh toán\\s*:\\s*(.+)$");
const departmentPattern = re("Bộ phận[^:]*:\\s*(.+)$");

/** The text without the first match of the pattern, normalised. */
const rest = (text: string, pattern: RegExp) => normalizeSpaces(text.replace(pattern, ""));

/** The paragraph without one leading "(" and one trailing ")", trimmed. */
const unbracketed = (text: string) => text.replace(/^\(/u, "").replace(/\)$/u, "").trim();

/**
 * A paragraph as the patterns read it: normalised, then cut to its first `scannedParagraphLimit` characters (never
 * in the middle of a surrogate pair, never ending in a blank). Only as much of a long text is normalised as the cut
 * needs.
 */
function readParagraph(raw: string): string {
  let size = 4 * scannedParagraphLimit;
  let part = raw.length <= size ? raw : raw.slice(0, size);
  let text = normalizeSpaces(part);
  while (part !== raw && text.length <= scannedParagraphLimit) {
    size *= 4;
    part = raw.length <= size ? raw : raw.slice(0, size);
    text = normalizeSpaces(part);
  }
  if (text.length <= scannedParagraphLimit) return text;
  let end = scannedParagraphLimit;
  const last = text.charCodeAt(end - 1);
  if (last >= 0xd800 && last <= 0xdbff) end--;
  return text.slice(0, end).trimEnd();
}

interface ClientRecord {
  name?: string;
  shortName?: string;
  unitCode?: string;
  address?: string;
  taxCode?: string;
  phone?: string;
  email?: string;
}

type PersonFields = Omit<Representative, "id" | "signatureId">;
type StaffFields = Omit<HandoverStaff, "id" | "signatureId">;

/** What a contractor block or letterhead found; a missing member was not found. */
interface Candidate {
  name: string;
  address?: string;
  taxCode?: string;
  phone?: string;
  salutation?: string;
  representativeName?: string;
  representativeTitle?: string;
  authorizationText?: string;
  beneficiaryName?: string;
  bankAccount?: string;
  bankName?: string;
}

/** Members a recorded contractor takes from a later sighting when it lacks them. */
const candidateFillFields = ["address", "taxCode", "phone", "bankAccount", "bankName", "authorizationText", "representativeName"] as const;

class ScanParse {
  client: ClientRecord | null = null;
  readonly accounts = new Map<string, BankAccount>();
  readonly representatives = new Map<string, PersonFields>();
  readonly staff = new Map<string, StaffFields>();
  readonly candidates = new Map<string, PartyBProfile>();

  document(paragraphs: readonly string[]): void {
    const p: string[] = [];
    for (const raw of paragraphs) {
      const text = readParagraph(typeof raw === "string" ? raw : "");
      if (text !== "") p.push(text);
    }
    this.clientBlock(p);
    this.contractorBlock(p);
    this.letterhead(p);
    for (const paragraph of p) this.anywhere(paragraph);
  }

  clientBlock(p: string[]): void {
    const at = p.findIndex((text) => clientLabel.test(text));
    if (at < 0) return;
    const name = rest(p[at], clientLabel);
    if (!this.client) this.client = {};
    const client = this.client;
    // A record made without a name (a unit code, an empty label) takes the first name a client label gives.
    if (!client.name && name !== "") {
      client.name = name;
      client.shortName = name;
    }
    let representative: PersonFields | null = null;
    for (let j = at + 1; j <= at + 13 && j < p.length; j++) {
      const text = p[j];
      if (clientStop.test(text)) break;
      if (addressLabel.test(text)) {
        if (!client.address) client.address = rest(text, addressLabel);
      } else if (taxCodeLabel.test(text)) {
        if (!client.taxCode) client.taxCode = rest(text, taxCodeLabel);
      } else if (phoneLabel.test(text)) {
        if (!client.phone) client.phone = rest(text, phoneLabel);
      } else if (accountLabel.test(text)) {
        this.clientAccount(text, p[j + 1]);
      } else if (representativeStart.test(text)) {
        const { salutation, name: fullName } = splitSalutation(rest(text, representativeLabel));
        representative = { salutation, fullName, title: "Giám đốc", authorizationText: "" };
      } else if (representative && titleLabel.test(text)) {
        representative.title = rest(text, titleLabel);
      } else if (representative && authorizationStart.test(text)) {
        representative.authorizationText = unbracketed(text);
      }
    }
    if (representative && representative.fullName !== "") {
      const key = `${representative.fullName}|${representative.title}`;
      if (!this.representatives.has(key) || representative.authorizationText !== "") {
        this.representatives.set(key, representative);
      }
    }
  }

  clientAccount(text: string, next: string | undefined): void {
    const pieces = rest(text, accountLabel).split(accountAtSplit);
    const accountNumber = normalizeSpaces(pieces[0]);
    let bankName = pieces.length > 1 ? normalizeSpaces(pieces[1]) : "";
    if (bankName === "" && next !== undefined && atLabel.test(next)) bankName = rest(next, atLabel);
    if (accountNumber === "") return;
    const label = bankName.includes("Kho bạc") ? "Kho bạc" : "Ngân hàng";
    this.accounts.set(accountNumber, { id: newId("acc"), label, accountNumber, bankName });
  }

  contractorBlock(p: string[]): void {
    const at = p.findIndex((text) => contractorLabel.test(text));
    if (at < 0) return;
    const found: Candidate = { name: rest(p[at], contractorLabel) };
    for (let j = at + 1; j <= at + 13 && j < p.length; j++) {
      const text = p[j];
      if (contractorStop.test(text)) break;
      if (addressLabel.test(text)) found.address = rest(text, addressLabel);
      else if (taxCodeLabel.test(text)) found.taxCode = rest(text, taxCodeLabel);
      else if (phoneLabel.test(text)) found.phone = rest(text, phoneLabel);
      else if (representativeStart.test(text)) representativeInto(found, rest(text, representativeLabel), contractorTitleSplit);
      else if (titleLabel.test(text)) found.representativeTitle = rest(text, titleLabel);
      else if (authorizationStart.test(text)) found.authorizationText = unbracketed(text);
      else if (beneficiaryLabel.test(text)) found.beneficiaryName = rest(text, beneficiaryLabel);
      else if (accountStart.test(text)) contractorBank(found, rest(text, accountAnyLabel));
    }
    this.addCandidate(found);
  }

  letterhead(p: string[]): void {
    if (p.length < 4 || !letterheadName.test(p[0])) return;
    const found: Candidate = { name: p[0] };
    for (let j = 1; j <= 6 && j < p.length; j++) {
      const text = p[j];
      if (letterheadStop.test(text)) break;
      if (representativeStart.test(text)) {
        representativeInto(found, rest(text, letterheadRepresentativeLabel), letterheadTitleSplit);
      } else if (addressStart.test(text)) {
        found.address = rest(text, addressLabel);
      } else if (taxCodeStart.test(text)) {
        found.taxCode = rest(text, taxCodeLabel);
      } else if (accountStart.test(text)) {
        const words = rest(text, accountAnyLabel).split(" ");
        found.bankAccount = words[0];
        found.bankName = words.slice(1).join(" ");
      }
    }
    this.addCandidate(found);
  }

  anywhere(text: string): void {
    const client = this.client;
    const email = emailPattern.exec(text);
    if (email && client && !client.email) client.email = email[0];

    const unitCode = unitCodePattern.exec(text);
    if (unitCode) {
      if (!this.client) this.client = {};
      this.client.unitCode = unitCode[1];
    }

    const staff = staffPattern.exec(text);
    if (staff) {
      const fullName = normalizeSpaces(staff[2]);
      const title = normalizeSpaces(staff[3]);
      if (fullName !== "") this.staff.set(fullName, { salutation: salutationOf(staff[1]), fullName, title, department: "" });
    }

    const payer = payerPattern.exec(text);
    if (payer) {
      const fullName = normalizeSpaces(payer[1]);
      if (fullName !== "" && !this.staff.has(fullName)) {
        this.staff.set(fullName, { salutation: "Ông", fullName, title: "Chuyên viên", department: "" });
      }
    }

    const department = departmentPattern.exec(text);
    if (department) {
      const name = normalizeSpaces(department[1]);
      for (const member of this.staff.values()) if (member.department === "") member.department = name;
    }
  }

  addCandidate(found: Candidate): void {
    const name = normalizeSpaces(found.name);
    if ([...name].length < 4 || placeholderName.test(name)) return;
    const taxCode = (found.taxCode ?? "").trim();
    const key = (taxCode !== "" ? taxCode : name.toUpperCase()).replace(/\s/gu, "");
    const value = (text: string | undefined) => normalizeSpaces(text ?? "");
    const recorded = this.candidates.get(key);
    if (!recorded) {
      this.candidates.set(key, {
        id: newId("partyB"),
        name,
        shortName: name,
        address: value(found.address),
        taxCode: value(found.taxCode),
        phone: value(found.phone),
        salutation: found.salutation || "Ông",
        representativeName: value(found.representativeName),
        representativeTitle: normalizeSpaces(found.representativeTitle || "Giám đốc"),
        authorizationText: value(found.authorizationText),
        beneficiaryName: normalizeSpaces(found.beneficiaryName || name),
        bankAccount: value(found.bankAccount),
        bankName: value(found.bankName),
      });
      return;
    }
    const filled = { ...recorded };
    for (const field of candidateFillFields) {
      const incoming = value(found[field]);
      if (filled[field] === "" && incoming !== "") {
        filled[field] = incoming;
        if (field === "representativeName" && found.salutation) filled.salutation = found.salutation;
      }
    }
    this.candidates.set(key, filled);
  }

  result(count: number): FolderScanResult {
    let partyA: ScannedPartyA | null = null;
    if (this.client) {
      const { name, shortName, unitCode, address, taxCode, phone, email } = this.client;
      partyA = {
        ...present({ name, shortName, unitCode, address, taxCode, phone, email }),
        ...(name && address ? { defaultLocation: `${name} – ${address}` } : {}),
        bankAccounts: [...this.accounts.values()],
        representatives: [...this.representatives.values()].map((r) => ({
          id: newId("rep"),
          salutation: r.salutation,
          fullName: r.fullName,
          title: r.title,
          authorizationText: r.authorizationText,
        })),
        handoverStaff: [...this.staff.values()].map((s) => ({
          id: newId("staff"),
          salutation: s.salutation,
          fullName: s.fullName,
          title: s.title,
          department: s.department,
        })),
      };
    }
    return { partyA, partyBList: [...this.candidates.values()], scannedFilesCount: count };
  }
}

/** The members that hold a non-empty text. */
function present<T extends Record<string, string | undefined>>(record: T): Partial<T> {
  const out: Partial<T> = {};
  for (const [key, value] of Object.entries(record) as [keyof T, string | undefined][]) {
    if (value) out[key] = value as T[keyof T];
  }
  return out;
}

/** A "Đại diện" line of a contractor: salutation and name before the title label, the title after it. */
function representativeInto(found: Candidate, text: string, titleSplit: RegExp): void {
  const pieces = text.split(titleSplit);
  const { salutation, name } = splitSalutation(pieces[0]);
  found.salutation = salutation;
  found.representativeName = name;
  const title = pieces.length > 1 ? normalizeSpaces(pieces[1]) : "";
  if (title !== "") found.representativeTitle = title;
}

/** A contractor's "Tài khoản" line: the account number (digits, dots, blanks, dashes) and the bank after it. */
function contractorBank(found: Candidate, x: string): void {
  const match = bankDetails.exec(x);
  if (match) {
    found.bankAccount = normalizeSpaces(match[1]);
    found.bankName = x.toLowerCase().includes("ngân hàng")
      ? normalizeSpaces("Ngân hàng " + match[2].replace(bankPrefix, ""))
      : normalizeSpaces(match[2]);
    return;
  }
  const words = x.split(" ");
  found.bankAccount = words[0];
  found.bankName = words.slice(1).join(" ");
}

/**
 * Turns the paragraphs of scanned Word files (in the scan's order) into one client record and the contractor
 * candidates; never fails, and keeps nothing from one call to the next.
 */
export function parseScannedDocuments(documents: readonly ScannedParagraphs[]): FolderScanResult {
  const parse = new ScanParse();
  for (const document of documents) parse.document(Array.isArray(document?.paragraphs) ? document.paragraphs : []);
  return parse.result(documents.length);
}

/** The scanned client record when it is one the pages apply (it has a name), else null. */
export function applicableScannedPartyA(result: FolderScanResult): ScannedPartyA | null {
  return result.partyA && result.partyA.name ? result.partyA : null;
}

const scannedTextFields = ["name", "shortName", "unitCode", "address", "taxCode", "phone", "email", "defaultLocation"] as const;

/**
 * The stored profile with the scanned client laid over it: non-empty scanned texts and non-empty scanned lists
 * replace the profile's; every other member (id, agency, signatures, stamp…) stays.
 */
export function mergeScannedPartyA(scanned: ScannedPartyA, stored: PartyAProfile): PartyAProfile {
  const merged: PartyAProfile = { ...stored };
  for (const field of scannedTextFields) {
    const value = scanned[field];
    if (typeof value === "string" && value !== "") merged[field] = value;
  }
  const listOr = <T>(list: T[] | undefined, kept: T[]) => (Array.isArray(list) && list.length > 0 ? list : kept);
  merged.bankAccounts = listOr(scanned.bankAccounts, stored.bankAccounts);
  merged.representatives = listOr(scanned.representatives, stored.representatives);
  merged.handoverStaff = listOr(scanned.handoverStaff, stored.handoverStaff);
  return merged;
}

/** Members of a directory entry that a matching scanned contractor fills when they are empty. */
const directoryFillFields = ["address", "phone", "taxCode", "representativeName", "bankAccount", "bankName"] as const;

const trimmed = (value: unknown) => (typeof value === "string" ? value.trim() : "");

/**
 * Merges scanned contractors into a directory (neither is changed): a candidate matching the first entry with the
 * same trimmed tax code or trimmed upper-case name (entries appended by this merge included) only fills that
 * entry's empty members; any other candidate is appended, under a new id when the directory already holds its id (a
 * built-in firm whose entry the clerk renamed and gave another tax code). Gives the new directory and the number
 * appended.
 */
export function mergePartyBDirectory(
  directory: readonly PartyBProfile[],
  entries: readonly PartyBProfile[],
): { directory: PartyBProfile[]; added: number } {
  const result = [...directory];
  const byTaxCode = new Map<string, number>();
  const byName = new Map<string, number>();
  const index = (map: Map<string, number>, key: string, at: number) => {
    const known = map.get(key);
    if (key !== "" && (known === undefined || at < known)) map.set(key, at);
  };
  result.forEach((entry, at) => {
    index(byTaxCode, trimmed(entry.taxCode), at);
    index(byName, trimmed(entry.name).toUpperCase(), at);
  });
  const ids = new Set(result.map((entry) => entry.id));
  let added = 0;
  for (const entry of entries) {
    const taxCode = trimmed(entry.taxCode);
    const name = trimmed(entry.name).toUpperCase();
    const byTax = taxCode !== "" ? byTaxCode.get(taxCode) : undefined;
    const byNameAt = name !== "" ? byName.get(name) : undefined;
    const at = byTax === undefined ? byNameAt : byNameAt === undefined ? byTax : Math.min(byTax, byNameAt);
    if (at === undefined) {
      const own = ids.has(entry.id) ? { ...entry, id: newId("partyB") } : entry;
      ids.add(own.id);
      result.push(own);
      added++;
      index(byTaxCode, taxCode, result.length - 1);
      index(byName, name, result.length - 1);
      continue;
    }
    const match = result[at];
    const filled: PartyBProfile = { ...match };
    for (const field of directoryFillFields) {
      const incoming = entry[field];
      if ((match[field] ?? "") === "" && typeof incoming === "string" && incoming !== "") filled[field] = incoming;
    }
    result[at] = filled;
    index(byTaxCode, trimmed(filled.taxCode), at);
  }
  return { directory: result, added };
}
