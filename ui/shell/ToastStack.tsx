import { CircleCheck, CircleX, Info, TriangleAlert, X, type LucideIcon } from "lucide-react";
import { useActions, useStore } from "../store/react";
import type { ToastTone } from "../store/state";

const tones: Record<ToastTone, { icon: LucideIcon; box: string; iconColor: string }> = {
  success: {
    icon: CircleCheck,
    box: "border-emerald-200 bg-emerald-50 text-emerald-900 dark:border-emerald-500/30 dark:bg-emerald-950 dark:text-emerald-100",
    iconColor: "text-emerald-600 dark:text-emerald-400",
  },
  error: {
    icon: CircleX,
    box: "border-red-200 bg-red-50 text-red-900 dark:border-red-500/30 dark:bg-red-950 dark:text-red-100",
    iconColor: "text-red-600 dark:text-red-400",
  },
  warning: {
    icon: TriangleAlert,
    box: "border-amber-200 bg-amber-50 text-amber-900 dark:border-amber-500/30 dark:bg-amber-950 dark:text-amber-100",
    iconColor: "text-amber-600 dark:text-amber-400",
  },
  info: {
    icon: Info,
    box: "border-slate-200 bg-white text-slate-800 dark:border-line-dark dark:bg-raised-dark dark:text-slate-100",
    iconColor: "text-slate-500 dark:text-slate-400",
  },
};

export function ToastStack() {
  const toasts = useStore((s) => s.toasts);
  const { dismissToast } = useActions();
  if (toasts.length === 0) return null;
  return (
    <div className="no-print pointer-events-none fixed bottom-4 right-4 z-[95] flex w-[360px] max-w-[calc(100vw-2rem)] flex-col gap-2">
      {toasts.map((toast) => {
        const tone = tones[toast.tone] ?? tones.info;
        const Icon = tone.icon;
        return (
          <div
            key={toast.id}
            role="status"
            data-testid="toast"
            data-tone={toast.tone}
            className={`pointer-events-auto flex items-start gap-2.5 rounded-lg border px-3 py-2.5 text-sm shadow-lg ${tone.box}`}
          >
            <Icon size={18} className={`mt-px shrink-0 ${tone.iconColor}`} />
            <span className="min-w-0 flex-1 break-words">{toast.message}</span>
            <button
              type="button"
              title="Đóng"
              onClick={() => dismissToast(toast.id)}
              className="shrink-0 rounded p-0.5 opacity-60 hover:opacity-100"
            >
              <X size={14} />
            </button>
          </div>
        );
      })}
    </div>
  );
}
