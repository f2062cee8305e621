// Small helpers for component tests in jsdom: typing as the browser does, and the layout pieces jsdom lacks.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

/** Sets a field's value the way a keystroke does, so that React sees the change. */
export function typeInto(el: Element, value: string): void {
  const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  const setter = Object.getOwnPropertyDescriptor(proto, "value")!.set!;
  act(() => {
    setter.call(el, value);
    el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
  });
}

export function click(el: Element | null | undefined): void {
  if (!el) throw new Error("nothing to click");
  act(() => (el as HTMLElement).click());
}

/** The control of the label with exactly this text. */
export function field<T extends HTMLElement = HTMLInputElement>(root: ParentNode, label: string): T {
  const found = [...root.querySelectorAll("label")].find((l) => l.textContent === label);
  if (!found) throw new Error(`no label "${label}"`);
  const control = found.htmlFor ? (document.getElementById(found.htmlFor) as T | null) : null;
  if (!control) throw new Error(`label "${label}" names no control`);
  return control;
}

/** The button whose text or accessible name is exactly this. */
export function button(root: ParentNode, name: string): HTMLButtonElement {
  const found = [...root.querySelectorAll("button")].find(
    (b) => b.textContent?.trim() === name || b.getAttribute("aria-label") === name,
  );
  if (!found) throw new Error(`no button "${name}"`);
  return found;
}

/** Stands in for the layout pieces jsdom does not have (size observers, smooth scrolling). */
export function stubLayout(): void {
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
  Element.prototype.scrollIntoView ??= function () {};
  Element.prototype.scrollBy ??= function () {};
}

/** A React root over a fresh container in the document's body; `unmount` takes both away again. */
export function bodyRoot(): { container: HTMLElement; root: Root; unmount: () => void } {
  const container = document.createElement("div");
  document.body.append(container);
  const root = createRoot(container);
  const unmount = () => {
    act(() => root.unmount());
    container.remove();
  };
  return { container, root, unmount };
}
