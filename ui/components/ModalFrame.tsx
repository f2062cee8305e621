// The one frame of every modal dialog: a dimmed layer over the whole window and the dialog box on it, named after
// its title for assistive technology. The focus moves into the box when it opens (to the element marked
// data-autofocus, else the box itself), Tab and Shift+Tab stay inside it, Escape closes it when it may be closed,
// and the focus goes back to the control that opened it. Only the topmost open frame answers the keyboard.
import { useEffect, useRef, type ReactNode } from "react";

/** The stacking layers: page dialogs, the shared confirmation or prompt above them, the update dialog on top. */
const layers = {
  page: "z-[90]", // notifications (z-[95]) show above these
  shared: "z-[100]",
  update: "z-[110]",
} as const;
export type ModalLayer = keyof typeof layers;

/** The dim layer and the box of a dialog that holds its own header, body and footer. */
export function ModalFrame({
  title,
  onClose,
  closable = true,
  layer = "page",
  boxClass,
  dimClass = "bg-slate-900/50 backdrop-blur-[1px]",
  testId,
  children,
}: {
  /** The dialog's name, as its title reads. */
  title: string;
  /** Called by Escape; none where the dialog has no way to close. */
  onClose?: () => void;
  /** False while the dialog's work runs: Escape then does nothing. */
  closable?: boolean;
  layer?: ModalLayer;
  boxClass: string;
  dimClass?: string;
  testId?: string;
  children: ReactNode;
}) {
  const boxRef = useRef<HTMLDivElement>(null);
  const closeRef = useRef<(() => void) | null>(null);
  closeRef.current = onClose && closable ? onClose : null;

  useEffect(() => {
    const box = boxRef.current;
    if (!box) return;
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const entry = { box, close: () => closeRef.current?.() };
    openFrames.push(entry);
    document.addEventListener("keydown", onFrameKey, true);
    const first = box.querySelector<HTMLElement>("[data-autofocus]");
    (first ?? box).focus({ preventScroll: true });
    return () => {
      const at = openFrames.indexOf(entry);
      if (at >= 0) openFrames.splice(at, 1);
      if (openFrames.length === 0) document.removeEventListener("keydown", onFrameKey, true);
      // Back to the opener, unless the focus already went somewhere on purpose or the opener is gone.
      const active = document.activeElement;
      const focusLeft = active === null || active === document.body || box.contains(active) || !active.isConnected;
      if (opener && opener.isConnected && focusLeft) opener.focus({ preventScroll: true });
    };
  }, []);

  return (
    <div className={`no-print fixed inset-0 ${layers[layer]} flex items-center justify-center p-4 ${dimClass}`}>
      <div ref={boxRef} role="dialog" aria-modal="true" aria-label={title} tabIndex={-1} data-testid={testId} className={`outline-none ${boxClass}`}>
        {children}
      </div>
    </div>
  );
}

interface OpenFrame {
  box: HTMLElement;
  close: () => void;
}
const openFrames: OpenFrame[] = [];

const focusableSelector = [
  "a[href]",
  "button:not([disabled])",
  "input:not([disabled]):not([type='hidden'])",
  "select:not([disabled])",
  "textarea:not([disabled])",
  "[contenteditable='true']",
  "[tabindex]:not([tabindex='-1'])",
].join(",");

/** The elements Tab reaches inside `box`, in document order (hidden ones left out). */
export function tabStops(box: HTMLElement): HTMLElement[] {
  return [...box.querySelectorAll<HTMLElement>(focusableSelector)].filter(
    (el) => el.tabIndex >= 0 && !el.closest("[hidden],[inert]") && (el.offsetParent !== null || el.getClientRects().length > 0),
  );
}

function onFrameKey(e: KeyboardEvent) {
  const top = openFrames[openFrames.length - 1];
  if (!top) return;
  if (e.key === "Escape") {
    e.preventDefault();
    e.stopPropagation();
    top.close();
    return;
  }
  if (e.key !== "Tab") return;
  const stops = tabStops(top.box);
  const active = document.activeElement;
  if (stops.length === 0) {
    e.preventDefault();
    top.box.focus();
    return;
  }
  const first = stops[0]!;
  const last = stops[stops.length - 1]!;
  const inside = active instanceof HTMLElement && top.box.contains(active) && active !== top.box;
  if (e.shiftKey && (!inside || active === first)) {
    e.preventDefault();
    last.focus();
  } else if (!e.shiftKey && (!inside || active === last)) {
    e.preventDefault();
    first.focus();
  }
}
