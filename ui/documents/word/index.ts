// The Word writer: the only code that writes WordprocessingML. (render.ts and document.ts beside it render the same
// tree through the docx package; the writer's tests use them as the reference it must equal, and the page never
// loads them.)
export * from "./wordml";
export * from "./package";
export * from "./base64";
