// Keeps a page, an editor step or a dialog that fails to draw from blanking the window: the failure is shown in
// its place with its text and a way back to the dashboard, while the frame, the other screens and the automatic
// save go on. A change of `resetKey` (another page, step or contract) tries the screen again, and so does the way
// back when it leads to the very screen that failed (the dashboard).
import { Component, type ReactNode } from "react";
import { House, TriangleAlert } from "lucide-react";
import { useActions } from "../store/react";

interface BoundaryProps {
  resetKey?: unknown;
  /** Leaves the failed place, then the dashboard is shown. */
  onHome: () => void;
  /** A dialog's boundary draws its message as a small dialog of its own. */
  overlay?: boolean;
  children: ReactNode;
}

interface BoundaryState {
  error: string | null;
  resetKey: unknown;
}

class Boundary extends Component<BoundaryProps, BoundaryState> {
  override state: BoundaryState = { error: null, resetKey: this.props.resetKey };

  static getDerivedStateFromError(error: unknown): Partial<BoundaryState> {
    return { error: error instanceof Error ? `${error.name}: ${error.message}` : String(error) };
  }

  static getDerivedStateFromProps(props: BoundaryProps, state: BoundaryState): Partial<BoundaryState> | null {
    return props.resetKey === state.resetKey ? null : { error: null, resetKey: props.resetKey };
  }

  override componentDidCatch(error: unknown): void {
    console.error("Screen failed:", error);
  }

  /** Leaves the failed place and draws the screen again: where the way back leads to this screen, it is tried anew. */
  private readonly home = (): void => {
    this.props.onHome();
    this.setState({ error: null });
  };

  override render(): ReactNode {
    if (this.state.error === null) return this.props.children;
    const message = (
      <div role="alert" data-testid="screen-error" className="max-w-xl rounded-lg border border-red-300 bg-white p-4 text-sm text-red-800 shadow-sm dark:border-red-900 dark:bg-panel-dark dark:text-red-300">
        <p className="flex items-center gap-2 font-semibold">
          <TriangleAlert size={18} className="shrink-0" />
          Phần này không hiển thị được do lỗi
        </p>
        <p className="mt-2 break-words font-mono text-xs">{this.state.error}</p>
        <p className="mt-2 text-slate-600 dark:text-slate-400">Dữ liệu vẫn được giữ và tự động lưu như bình thường.</p>
        <button
          type="button"
          data-testid="screen-error-home"
          onClick={this.home}
          className="mt-3 flex items-center gap-2 rounded-md bg-blue-600 px-3 py-1.5 font-medium text-white hover:bg-blue-700"
        >
          <House size={16} />
          Về Tổng quan
        </button>
      </div>
    );
    if (!this.props.overlay) return <div className="p-4">{message}</div>;
    return (
      <div className="fixed inset-0 z-50 flex items-center justify-center bg-slate-900/50 p-4" role="dialog" aria-modal="true">
        {message}
      </div>
    );
  }
}

/** A boundary whose way out shows the dashboard, after `onLeave` (closing a dialog) when given. */
export function ScreenBoundary({
  children,
  resetKey,
  onLeave,
  overlay,
}: {
  children: ReactNode;
  resetKey?: unknown;
  onLeave?: () => void;
  overlay?: boolean;
}) {
  const { setActiveSection } = useActions();
  const home = () => {
    onLeave?.();
    setActiveSection("dashboard");
  };
  return (
    <Boundary resetKey={resetKey} onHome={home} overlay={overlay}>
      {children}
    </Boundary>
  );
}
