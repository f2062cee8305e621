// Contract calculations and text formats: pure functions of the records.
export * from "./number";
export * from "./format";
export * from "./words";
export * from "./text";
export * from "./items";
export * from "./contract";
export * from "./richText";
export * from "./base64";
export * from "./scanImport";
export * from "./signatureCleanup";
export * from "./settings";
export * from "./update";
