// The changes the parties step makes: Party A from a client profile and its quick picks, Party B from the
// directory or typed, and the directory entry made from a typed Party B.
import {
  newId,
  type BankAccount,
  type Contract,
  type ContractPartyA,
  type ContractPartyB,
  type HandoverStaff,
  type PartyAProfile,
  type PartyBProfile,
  type Representative,
} from "../../../model";
import { isBlank } from "../../../calc/text";
import { removeRowAt, updateRowAt } from "../../../components/rowOps";
import type { ContractUpdater } from "../stepScreen";

// Stored profiles and entries pass through loading unchanged, so a member may be missing: read them leniently.
const text = (value: unknown): string => (typeof value === "string" ? value : "");
const list = <T>(value: readonly T[] | undefined): readonly T[] => (Array.isArray(value) ? value : []);
const orElse = (value: unknown, fallback: string): string => (text(value) !== "" ? text(value) : fallback);
/** An image reference member, left out when it names nothing. */
const reference = <K extends string>(key: K, id: unknown): { [P in K]?: string } =>
  typeof id === "string" && id !== "" ? ({ [key]: id } as { [P in K]: string }) : {};

export const newAccountId = (): string => newId("acc");
export const newPartyBId = (): string => newId("partyB");

/** The profile the quick picks come from: the one the contract names, else the first, else none. */
export function currentProfile(profiles: readonly PartyAProfile[], contract: Pick<Contract, "partyA">): PartyAProfile | undefined {
  return profiles.find((p) => p.id === contract.partyA.profileId) ?? profiles[0];
}

function withPartyA(contract: Contract, change: (partyA: ContractPartyA) => ContractPartyA): Contract {
  return { ...contract, partyA: change(contract.partyA) };
}

function withPartyB(contract: Contract, change: (partyB: ContractPartyB) => ContractPartyB): Contract {
  return { ...contract, partyB: change(contract.partyB) };
}

/** Drops `key` from a record (an image slot without an image has no key). */
function without<T extends object>(record: T, key: keyof T): T {
  const { [key]: _dropped, ...rest } = record;
  return rest as T;
}

type TextKeys<T> = { [K in keyof T]-?: T[K] extends string ? K : never }[keyof T];
export type PartyATextKey = Exclude<TextKeys<ContractPartyA>, ImageSlotA>;
export type PartyBTextKey = Exclude<TextKeys<ContractPartyB>, ImageSlotB | "name" | "profileId">;

/** One text member of Party A, as typed. */
export function setPartyAField(key: PartyATextKey, value: string): ContractUpdater {
  return (contract) => withPartyA(contract, (a) => ({ ...a, [key]: value }));
}

/** One text member of Party B, as typed (the name has `renamePartyB`). */
export function setPartyBField(key: PartyBTextKey, value: string): ContractUpdater {
  return (contract) => withPartyB(contract, (b) => ({ ...b, [key]: value }));
}

export function setPartyAAuthorization(on: boolean): ContractUpdater {
  return (contract) => withPartyA(contract, (a) => ({ ...a, useAuthorization: on }));
}

export function setPartyBAuthorization(on: boolean): ContractUpdater {
  return (contract) => withPartyB(contract, (b) => ({ ...b, useAuthorization: on }));
}

export type ImageSlotA = "signatureId" | "stampId" | "handoverReceiverSignatureId";
export type ImageSlotB = "signatureId" | "stampId";

/** Names the image of a Party A slot; an empty id removes the reference. */
export function setPartyAImage(slot: ImageSlotA, imageId: string): ContractUpdater {
  return (contract) => withPartyA(contract, (a) => (imageId === "" ? without(a, slot) : { ...a, [slot]: imageId }));
}

/** Names the image of a Party B slot; an empty id removes the reference. */
export function setPartyBImage(slot: ImageSlotB, imageId: string): ContractUpdater {
  return (contract) => withPartyB(contract, (b) => (imageId === "" ? without(b, slot) : { ...b, [slot]: imageId }));
}

/**
 * Fills Party A from a client profile: its particulars, its first account (whatever its number), its first
 * representative as signer and its first handover staff member as receiver. Everything else of the old Party A is
 * dropped, the image slots only the assignment dialog sets among it. The delivery place and the handover e-mail
 * are filled only while empty; the short place name of the records always follows the profile.
 */
export function applyPartyAProfile(profile: PartyAProfile): ContractUpdater {
  return (contract) => {
    const rep: Representative | undefined = list(profile.representatives)[0];
    const staff: HandoverStaff | undefined = list(profile.handoverStaff)[0];
    const firstAccount = list(profile.bankAccounts)[0];
    const authorizationText = text(rep?.authorizationText);
    const old = contract.partyA;
    const partyA: ContractPartyA = {
      profileId: text(profile.id),
      governingAgency: text(profile.governingAgency),
      name: text(profile.name),
      shortName: orElse(profile.shortName, text(profile.name)),
      unitCode: text(profile.unitCode),
      address: text(profile.address),
      taxCode: text(profile.taxCode),
      phone: text(profile.phone),
      email: text(profile.email),
      selectedAccounts: firstAccount ? [copyAccount(firstAccount)] : [],
      salutation: rep ? text(rep.salutation) : "Ông",
      representativeName: text(rep?.fullName),
      representativeTitle: rep ? text(rep.title) : "Giám đốc",
      useAuthorization: !isBlank(authorizationText),
      authorizationText,
      ...reference("signatureId", rep?.signatureId),
      ...reference("stampId", profile.stampId),
      handoverReceiverName: staff ? text(staff.fullName) : old.handoverReceiverName,
      handoverReceiverTitle: staff ? text(staff.title) : old.handoverReceiverTitle,
      handoverReceiverSalutation: staff ? text(staff.salutation) : "Ông",
      ...reference("handoverReceiverSignatureId", staff?.signatureId),
    };
    return {
      ...contract,
      deliveryLocation:
        contract.deliveryLocation !== "" ? contract.deliveryLocation : orElse(profile.defaultLocation, text(profile.address)),
      signLocationShort: orElse(profile.shortName, text(profile.name)),
      handoverEmail: contract.handoverEmail !== "" ? contract.handoverEmail : text(profile.email),
      partyA,
    };
  };
}

function copyAccount(account: BankAccount): BankAccount {
  return {
    id: text(account.id),
    label: text(account.label),
    accountNumber: text(account.accountNumber),
    bankName: text(account.bankName),
  };
}

/** The profile accounts that get a toggle: those with a number. */
export function toggleableAccounts(profile: PartyAProfile | undefined): BankAccount[] {
  return list(profile?.bankAccounts).filter((account) => !isBlank(account.accountNumber));
}

export function isAccountSelected(contract: Pick<Contract, "partyA">, account: BankAccount): boolean {
  return list(contract.partyA.selectedAccounts).some((a) => a.accountNumber === account.accountNumber);
}

/** The toggle's text: a tick or a plus, the number, and the label (else the bank) in parentheses. */
export function accountToggleText(account: BankAccount, selected: boolean): string {
  return `${selected ? "✓ " : "+ "}${text(account.accountNumber)} (${orElse(account.label, text(account.bankName))})`;
}

/**
 * A profile account's toggle: when an account of the same number is selected, every selected account of that
 * number goes; otherwise a copy of the account is appended.
 */
export function toggleAccount(account: BankAccount): ContractUpdater {
  return (contract) =>
    withPartyA(contract, (a) => {
      const selected = list(a.selectedAccounts);
      const matches = (s: BankAccount) => s.accountNumber === account.accountNumber;
      return {
        ...a,
        selectedAccounts: selected.some(matches) ? selected.filter((s) => !matches(s)) : [...selected, copyAccount(account)],
      };
    });
}

/** Appends a blank account line ("Thêm dòng TK"). */
export function addAccountLine(makeId = newAccountId): ContractUpdater {
  return (contract) =>
    withPartyA(contract, (a) => ({
      ...a,
      selectedAccounts: [...list(a.selectedAccounts), { id: makeId(), label: "Tài khoản", accountNumber: "", bankName: "" }],
    }));
}

/**
 * Editing and deleting a line go by its position: a profile account selected again after its line was edited is
 * a second copy with the same id, and each line must stay a line of its own.
 */
export function patchAccountLine(index: number, patch: Partial<Pick<BankAccount, "accountNumber" | "bankName">>): ContractUpdater {
  return (contract) =>
    withPartyA(contract, (a) => ({
      ...a,
      selectedAccounts: updateRowAt(list(a.selectedAccounts), index, (account) => ({ ...account, ...patch })),
    }));
}

export function removeAccountLine(index: number): ContractUpdater {
  return (contract) => withPartyA(contract, (a) => ({ ...a, selectedAccounts: removeRowAt(list(a.selectedAccounts), index) }));
}

/** A representative as the signer; a representative without a signature keeps the signature the contract had. */
export function applySigner(rep: Representative): ContractUpdater {
  return (contract) =>
    withPartyA(contract, (a) => {
      const authorizationText = text(rep.authorizationText);
      return {
        ...without(a, "signatureId"),
        salutation: text(rep.salutation),
        representativeName: text(rep.fullName),
        representativeTitle: text(rep.title),
        useAuthorization: !isBlank(authorizationText),
        authorizationText,
        ...reference("signatureId", rep.signatureId || a.signatureId),
      };
    });
}

/**
 * A staff member as the handover receiver, and as the requester of both payment papers; a member without a
 * department leaves the papers' departments as they were.
 */
export function applyHandoverStaff(staff: HandoverStaff): ContractUpdater {
  return (contract) => {
    const fullName = text(staff.fullName);
    const department = text(staff.department);
    return {
      ...contract,
      partyA: {
        ...without(contract.partyA, "handoverReceiverSignatureId"),
        handoverReceiverSalutation: text(staff.salutation),
        handoverReceiverName: fullName,
        handoverReceiverTitle: text(staff.title),
        ...reference("handoverReceiverSignatureId", staff.signatureId),
      },
      paymentAdvance: {
        ...contract.paymentAdvance,
        requesterName: fullName,
        department: department !== "" ? department : contract.paymentAdvance.department,
      },
      paymentProposal: {
        ...contract.paymentProposal,
        requesterName: fullName,
        requesterTitle: text(staff.title),
        departmentName: department !== "" ? department : contract.paymentProposal.departmentName,
      },
    };
  };
}

/** A quick pick's entry for a representative: salutation, name and title in parentheses. */
export function signerChoiceText(rep: Representative): string {
  return `${text(rep.salutation)} ${text(rep.fullName)} (${text(rep.title)})`;
}

/** A quick pick's entry for a staff member: name and title in parentheses. */
export function staffChoiceText(staff: HandoverStaff): string {
  return `${text(staff.fullName)} (${text(staff.title)})`;
}

/** Party B replaced by a copy of a directory entry, linked to it. */
export function applyPartyBEntry(entry: PartyBProfile): ContractUpdater {
  return (contract) => {
    const authorizationText = text(entry.authorizationText);
    const partyB: ContractPartyB = {
      profileId: text(entry.id),
      name: text(entry.name),
      shortName: orElse(entry.shortName, text(entry.name)),
      address: text(entry.address),
      taxCode: text(entry.taxCode),
      phone: text(entry.phone),
      salutation: text(entry.salutation),
      representativeName: text(entry.representativeName),
      representativeTitle: text(entry.representativeTitle),
      useAuthorization: !isBlank(authorizationText),
      authorizationText,
      beneficiaryName: orElse(entry.beneficiaryName, text(entry.name)),
      bankAccount: text(entry.bankAccount),
      bankName: text(entry.bankName),
      ...reference("signatureId", entry.signatureId),
      ...reference("stampId", entry.stampId),
    };
    return { ...contract, partyB };
  };
}

/** A new Party B name; the beneficiary follows it while it is empty or the same as the old name. */
export function renamePartyB(name: string): ContractUpdater {
  return (contract) =>
    withPartyB(contract, (b) => ({
      ...b,
      name,
      beneficiaryName: b.beneficiaryName === "" || b.beneficiaryName === b.name ? name : b.beneficiaryName,
    }));
}

/**
 * The directory entry that saving Party B writes: under the id of the entry Party B came from, else a new one.
 * Saving over an existing entry keeps that entry's notes, which the contract's Party B does not carry.
 */
export function partyBToEntry(partyB: ContractPartyB, existing?: PartyBProfile, makeId = newPartyBId): PartyBProfile {
  const notes = existing?.notes;
  return {
    id: partyB.profileId || makeId(),
    name: partyB.name,
    shortName: orElse(partyB.shortName, partyB.name),
    address: partyB.address,
    taxCode: partyB.taxCode,
    phone: partyB.phone,
    salutation: partyB.salutation,
    representativeName: partyB.representativeName,
    representativeTitle: partyB.representativeTitle,
    authorizationText: partyB.authorizationText,
    beneficiaryName: orElse(partyB.beneficiaryName, partyB.name),
    bankAccount: partyB.bankAccount,
    bankName: partyB.bankName,
    ...(typeof notes === "string" ? { notes } : {}),
    ...reference("signatureId", partyB.signatureId),
    ...reference("stampId", partyB.stampId),
  };
}

/** Links Party B to a directory entry, so the choice shows it and the next save updates it. */
export function linkPartyB(id: string): ContractUpdater {
  return (contract) => withPartyB(contract, (b) => ({ ...b, profileId: id }));
}

export type SavePartyBOutcome =
  | { kind: "missingName"; message: string }
  | { kind: "saved"; entry: PartyBProfile; link: ContractUpdater; message: string };

/**
 * What "Lưu danh bạ" does with the contract's Party B and the directory: a warning when the name is blank,
 * else the entry to upsert, the link to write and the notice.
 */
export function savePartyB(
  partyB: ContractPartyB,
  directory: readonly PartyBProfile[],
  makeId = newPartyBId,
): SavePartyBOutcome {
  if (isBlank(partyB.name)) return { kind: "missingName", message: "Vui lòng nhập Tên nhà thầu trước khi lưu danh bạ." };
  const existing = partyB.profileId ? directory.find((entry) => entry.id === partyB.profileId) : undefined;
  const entry = partyBToEntry(partyB, existing, makeId);
  return { kind: "saved", entry, link: linkPartyB(entry.id), message: `Đã lưu "${partyB.name}" vào Danh bạ Bên B.` };
}
