// One document kind on the desk, drawn again only when a member of the contract that it read has changed (or the
// settings, the images or the kind): typing in a field that a document does not print leaves its sheets alone.
import type { ComponentType } from "react";
import type { DocKind } from "../../../calc";
import type { AppSettings, Contract, SignatureImage } from "../../../model";
import { useKeptByReads } from "../keptByReads";

export interface SheetsProps {
  contract: Contract;
  settings: AppSettings;
  signatures: readonly SignatureImage[];
  kind: DocKind;
}

export function KindSheets({ preview: Preview, ...props }: SheetsProps & { preview: ComponentType<SheetsProps> }) {
  const { settings, signatures, kind } = props;
  return useKeptByReads(props.contract, [settings, signatures, kind], (contract) => <Preview {...props} contract={contract} />);
}
