// The Word renderer and packer: the only code that knows the Word writer.
export * from "./render";
export * from "./document";
