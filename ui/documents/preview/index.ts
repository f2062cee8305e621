// The preview renderer: the document tree on A4 sheets.
export * from "./render";
export * from "./richRender";
export * from "./SignatureStampBox";
export * from "./DocumentPreview";
