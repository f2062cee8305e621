// The nine documents of a contract set as one plain tree: the kit, the shared blocks, the builders of the nine
// kinds, the context they take, and the Word renderer that packs them.
export * from "./tree";
export * from "./context";
export * from "./readTracking";
export * from "./kit";
export * from "./images";
export * from "./text";
export * from "./richRuns";
export * from "./blocks";
export * from "./contract";
export * from "./records";
export { contractTotalsOf } from "./memo";
export * from "./papers";
export * from "./export";
export * from "./word";
export * from "./preview";
