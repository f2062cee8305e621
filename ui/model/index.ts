// Public surface of the workspace document model.
export * from "./types";
