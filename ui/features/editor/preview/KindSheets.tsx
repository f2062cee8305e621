// One document kind on the desk, drawn again only when a member of the contract that it read has changed (or the
// settings, the images or the kind): typing in a field that a document does not print leaves its sheets alone.
import { useRef, type ComponentType, type ReactElement } from "react";
import type { DocKind } from "../../../calc";
import type { AppSettings, Contract, SignatureImage } from "../../../model";
import { sameReads, trackReads, type TrackedContract } from "../../../documents";

export interface SheetsProps {
  contract: Contract;
  settings: AppSettings;
  signatures: readonly SignatureImage[];
  kind: DocKind;
}

interface Drawn extends SheetsProps {
  tracked: TrackedContract;
  element: ReactElement;
}

export function KindSheets({ preview: Preview, ...props }: SheetsProps & { preview: ComponentType<SheetsProps> }) {
  const drawn = useRef<Drawn | null>(null);
  const last = drawn.current;
  if (
    last &&
    last.settings === props.settings &&
    last.signatures === props.signatures &&
    last.kind === props.kind &&
    sameReads(last.tracked.reads(), last.contract, props.contract)
  ) {
    // The same element as before: React keeps the sheets without drawing them again.
    return last.element;
  }
  const tracked = trackReads(props.contract);
  const element = <Preview {...props} contract={tracked.view} />;
  drawn.current = { ...props, tracked, element };
  return element;
}
