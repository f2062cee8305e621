// The one object every document builder takes: the contract, the settings, the signature images, the target and the
// export options, with the kit made once from the settings for that target.
import { withPageLayout, type AppSettings, type Contract, type SignatureImage } from "../model";
import { createDocKit, type DocKit } from "./kit";
import type { DocTarget } from "./tree";

/** Export options handed from the dialogs to every builder. */
export interface ExportOptions {
  /** Signature and stamp images are embedded. */
  includeSignatures: boolean;
}

export interface DocContext {
  readonly contract: Contract;
  readonly settings: AppSettings;
  readonly signatures: readonly SignatureImage[];
  readonly target: DocTarget;
  readonly options: ExportOptions;
  readonly kit: DocKit;
}

export interface DocContextInput {
  contract: Contract;
  settings: AppSettings;
  signatures: readonly SignatureImage[];
  /** "word" when not given. */
  target?: DocTarget;
  /**
   * The Word file follows the export dialog's choice; the preview shows images when the contract's own
   * `showSignatures` is on, which is also the dialog's default and the default here.
   */
  options?: ExportOptions;
}

export function createDocContext(input: DocContextInput): DocContext {
  const target = input.target ?? "word";
  const options = input.options ?? { includeSignatures: input.contract.showSignatures === true };
  // Sizes, spacing and margins that hold no usable measure are read as their defaults, as on the sheet.
  const settings = withPageLayout(input.settings);
  return {
    contract: input.contract,
    settings,
    signatures: input.signatures,
    target,
    options,
    kit: createDocKit(settings, target),
  };
}

/** The same context for another contract (the kit is kept). */
export function withContract(ctx: DocContext, contract: Contract): DocContext {
  return { ...ctx, contract };
}

/**
 * The builders' older call form, (contract, signatures, kit, options), still accepted: the context is made from
 * the kit's own settings and target.
 */
export type PositionalArgs = [contract: Contract, signatures: readonly SignatureImage[], kit: DocKit, options: ExportOptions];

export function isDocContext(value: unknown): value is DocContext {
  return typeof value === "object" && value !== null && "kit" in value && "target" in value && "contract" in value;
}

/** The context of a builder's arguments and the arguments after it. */
export function contextOf<Rest extends unknown[] = []>(args: readonly unknown[]): [DocContext, Rest] {
  if (isDocContext(args[0])) return [args[0], args.slice(1) as Rest];
  const [contract, signatures, kit, options] = args as unknown as PositionalArgs;
  return [
    { contract, signatures, kit, options, settings: kit.settings, target: kit.target },
    args.slice(4) as Rest,
  ];
}
