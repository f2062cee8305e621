import { useEffect, useRef, useState } from "react";
import { BookmarkPlus, CircleHelp, TriangleAlert } from "lucide-react";
import { DialogCloseButton } from "./DialogCloseButton";
import { ModalFrame } from "./ModalFrame";
import type { DialogRequest } from "../store/state";

/** The shared confirmation and prompt dialog; shows nothing without a request. */
export function ConfirmPromptDialog({ dialog, onClose }: { dialog: DialogRequest | null; onClose: () => void }) {
  if (!dialog) return null;
  // A new request starts with a fresh field.
  return <DialogBody key={dialogKey(dialog)} dialog={dialog} onClose={onClose} />;
}

const keys = new WeakMap<DialogRequest, number>();
let nextKey = 0;
function dialogKey(dialog: DialogRequest): number {
  let key = keys.get(dialog);
  if (key === undefined) keys.set(dialog, (key = ++nextKey));
  return key;
}

function DialogBody({ dialog, onClose }: { dialog: DialogRequest; onClose: () => void }) {
  const [text, setText] = useState(dialog.kind === "prompt" ? (dialog.defaultValue ?? "") : "");
  const inputRef = useRef<HTMLInputElement>(null);
  const isPrompt = dialog.kind === "prompt";
  const danger = dialog.kind === "confirm" && dialog.danger === true;

  const cancel = () => {
    if (dialog.kind === "confirm") dialog.answer(false);
    else dialog.answer(null);
    onClose();
  };
  const confirm = () => {
    if (dialog.kind === "confirm") dialog.answer(true);
    else {
      const value = text.trim();
      if (value === "") return;
      dialog.answer(value);
    }
    onClose();
  };

  // Escape anywhere cancels (the frame); a prompt's field takes the focus with its text selected.
  useEffect(() => {
    const timer = isPrompt
      ? setTimeout(() => {
          inputRef.current?.focus();
          inputRef.current?.select();
        }, 30)
      : undefined;
    return () => clearTimeout(timer);
  }, [isPrompt]);

  const Icon = isPrompt ? BookmarkPlus : danger ? TriangleAlert : CircleHelp;
  const iconColor = danger
    ? "bg-red-50 text-red-600 dark:bg-red-500/15 dark:text-red-400"
    : "bg-blue-50 text-blue-600 dark:bg-blue-500/15 dark:text-blue-400";
  const confirmLabel = dialog.confirmLabel ?? (isPrompt ? "Lưu" : "Xác nhận");

  return (
    <ModalFrame
      title={dialog.title}
      onClose={cancel}
      layer="shared"
      boxClass="w-full max-w-md rounded-xl border border-slate-200 bg-white shadow-2xl dark:border-line-dark dark:bg-panel-dark"
    >
      <div className="flex items-center gap-3 border-b border-slate-200 px-5 py-4 dark:border-line-dark">
        <span className={`flex h-9 w-9 shrink-0 items-center justify-center rounded-full ${iconColor}`}>
          <Icon size={18} />
        </span>
        <h2 className="min-w-0 flex-1 text-base font-semibold text-slate-900 dark:text-white">{dialog.title}</h2>
        <DialogCloseButton onClose={cancel} />
      </div>

      <div className="space-y-3 px-5 py-4 text-sm text-slate-700 dark:text-slate-300">
        {dialog.message && <p className="whitespace-pre-line">{dialog.message}</p>}
        {isPrompt && (
          <label className="block">
            {dialog.label && <span className="mb-1 block text-xs font-medium text-slate-600 dark:text-slate-400">{dialog.label}</span>}
            <input
              ref={inputRef}
              data-autofocus
              value={text}
              placeholder={dialog.placeholder}
              onChange={(e) => setText(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === "Enter") {
                  e.preventDefault();
                  confirm();
                }
              }}
              className="w-full rounded-lg border border-slate-300 bg-white px-3 py-2 text-sm text-slate-900 dark:border-line-dark dark:bg-canvas-dark dark:text-slate-100"
            />
          </label>
        )}
      </div>

      <div className="flex justify-end gap-2 border-t border-slate-200 px-5 py-3 dark:border-line-dark">
        <button
          type="button"
          onClick={cancel}
          className="rounded-lg border border-slate-300 px-4 py-2 text-sm font-medium text-slate-700 hover:bg-slate-50 dark:border-line-dark dark:text-slate-300 dark:hover:bg-hover-dark"
        >
          {dialog.cancelLabel ?? "Hủy"}
        </button>
        <button
          type="button"
          onClick={confirm}
          disabled={isPrompt && text.trim() === ""}
          className={`rounded-lg px-4 py-2 text-sm font-semibold text-white disabled:cursor-not-allowed disabled:opacity-50 ${
            danger ? "bg-red-600 hover:bg-red-700" : "bg-blue-600 hover:bg-blue-700"
          }`}
        >
          {confirmLabel}
        </button>
      </div>
    </ModalFrame>
  );
}
