import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles.css";

function LoadingLine() {
  return (
    <div className="flex h-screen items-center justify-center text-sm text-slate-500 dark:text-slate-400">
      Đang nạp Quenlar Studio...
    </div>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <LoadingLine />
  </StrictMode>,
);
