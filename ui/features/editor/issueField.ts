// Where the field of a validation issue is on its step screen, and bringing it into view with the focus.

/** A field on a step screen: inside the first element `scope` matches (else the whole step), by label or selector. */
export interface IssueField {
  scope?: string;
  /** The exact text of the field's label (or its accessible name). */
  label?: string;
  /** A selector for the field inside the scope, when it has no fixed label. */
  control?: string;
}

const byLabel: Record<string, string> = {
  "missing-number": "Số hợp đồng *",
  "missing-subject": "Tên gói thầu / Đối tượng hợp đồng *",
  "missing-partyA": "Tên Chủ đầu tư",
  "missing-partyB": "Tên nhà thầu *",
  "date-accept-before-sign": "Ngày nghiệm thu",
  "date-liq-before-accept": "Ngày thanh lý",
  "date-quote-after-sign": "Ngày báo giá chính",
};

const competitivePrefix = "comp-lower-";

/** The field an issue is about, or none for an issue this screen does not know. */
export function issueField(issueId: string): IssueField | null {
  const label = byLabel[issueId];
  if (label) return { label };
  if (issueId === "zero-value") return { scope: '[data-testid="item-card"]', control: 'input[type="number"]:not(:disabled)' };
  if (issueId === "split-mismatch") return { scope: '[data-testid="split-row"]', label: "Số tiền" };
  if (issueId.startsWith(competitivePrefix)) {
    return { scope: `[data-quote-id="${CSS.escape(issueId.slice(competitivePrefix.length))}"]`, control: '[data-testid="quote-prices"] input' };
  }
  return null;
}

function findControl(scope: Element, field: IssueField): HTMLElement | null {
  if (field.control) return scope.querySelector<HTMLElement>(field.control);
  if (!field.label) return null;
  for (const label of scope.querySelectorAll("label")) {
    if (label.textContent !== field.label) continue;
    const control = label.htmlFor ? scope.ownerDocument.getElementById(label.htmlFor) : label.querySelector<HTMLElement>("input, select, textarea");
    if (control) return control;
  }
  return scope.querySelector<HTMLElement>(`[aria-label="${CSS.escape(field.label)}"]`);
}

/** Brings the issue's field into view and gives it the focus; without the field, its part of the step comes into view. */
export function showIssueField(step: HTMLElement, issueId: string): void {
  const field = issueField(issueId);
  if (!field) return;
  const scope = field.scope ? step.querySelector(field.scope) : step;
  if (!scope) return;
  const control = findControl(scope, field);
  (control ?? scope).scrollIntoView({ block: "center" });
  control?.focus({ preventScroll: true });
}
