// Word documents of a contract set: the kit, the shared blocks and the builders of the nine document kinds.
export * from "./kit";
export * from "./images";
export * from "./text";
export * from "./document";
export * from "./blocks";
export * from "./contract";
export * from "./records";
export * from "./papers";
