// The six steps of the editor, in tab order; their ids are those of the open tab's step and of an issue's step hint.
import type { ComponentType } from "react";
import { Building2, ClipboardList, FileSpreadsheet, FileText, Scale, ScrollText, type LucideIcon } from "lucide-react";
import type { StepScreenProps } from "./stepScreen";
import { ClauseEditor } from "./steps/ClauseEditor";
import { GeneralStep } from "./steps/GeneralStep";
import { HandoverPaymentStep } from "./steps/HandoverPaymentStep";
import { ItemsStep } from "./steps/ItemsStep";
import { LegalBasesStep } from "./steps/LegalBasesStep";
import { PartiesStep } from "./steps/PartiesStep";

export type EditorStepId = "general" | "legal" | "parties" | "items" | "clauses" | "handover";

export interface EditorStep {
  id: EditorStepId;
  label: string;
  icon: LucideIcon;
  /** The step screen; none yet for a step whose screen is still to come (its place shows the step's name). */
  screen?: ComponentType<StepScreenProps>;
}

export const editorSteps: readonly EditorStep[] = Object.freeze([
  { id: "general", label: "1. Chung & Ngày", icon: FileText, screen: GeneralStep },
  { id: "legal", label: "2. Căn cứ", icon: Scale, screen: LegalBasesStep },
  { id: "parties", label: "3. Bên A & B", icon: Building2, screen: PartiesStep },
  { id: "items", label: "4. Hạng mục & Giá", icon: ClipboardList, screen: ItemsStep },
  { id: "clauses", label: "5. Điều khoản", icon: ScrollText, screen: ClauseEditor },
  { id: "handover", label: "6. BG & Thanh toán", icon: FileSpreadsheet, screen: HandoverPaymentStep },
]);

export function findEditorStep(id: string): EditorStep | undefined {
  return editorSteps.find((step) => step.id === id);
}
