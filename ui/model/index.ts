// Public surface of the workspace document model.
export * from "./types";
export { newId } from "./ids";
export { todayIso, currentYear, nowTimestamp, addDays, parseIsoDate, formatLongDate, formatPlaceDate, formatShortDate } from "./dates";
export {
  contractTypes,
  defaultContentLabel,
  defaultLegalBasisLibrary,
  defaultItemColumns,
  defaultScheduleColumns,
  defaultOpinionSections,
} from "./catalogues";
export { defaultClauses, defaultPartyAClauseLines, defaultPartyBClauseLines } from "./clauses";
export {
  defaultSettings,
  defaultUpdateManifestUrl,
  defaultFundingSource,
  builtInCity,
  builtInGoverningAgency,
  builtInRecipientTitle,
  builtInDepartment,
  builtInDepartmentHeadName,
  builtInPartyAProfile,
  builtInPartyBDirectory,
  blankPartyAProfile,
} from "./seed";
export { newContract, defaultWorkspace, blankContractPartyB, defaultArticle2LeadIn, defaultMultiPhaseNote } from "./factory";
export * from "./effective";
export { defaultCopiesCount, defaultValidityDays } from "./texts";
export { pageLayout, withPageLayout, presetMargins, presetMarginDefaults, type PageLayout } from "./layout";
export { migrateWorkspace, currentSchemaVersion } from "./migrate";
export { signatureSlots, countAssignedSignatures, imagesWithPicture, pictureOf, slotImage } from "./signatureSlots";
export type { BundleFileInput } from "./files";
