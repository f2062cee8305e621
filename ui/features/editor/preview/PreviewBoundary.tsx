// Keeps a document that fails to draw from taking the whole page down: the failure is shown in its place, and the
// next change of the record it was drawn from tries again.
import { Component, type ReactNode } from "react";

interface Props {
  /** The record the preview is drawn from; a new one clears a failure. */
  resetKey: unknown;
  children: ReactNode;
}

interface State {
  error: string | null;
  resetKey: unknown;
}

export class PreviewBoundary extends Component<Props, State> {
  override state: State = { error: null, resetKey: this.props.resetKey };

  static getDerivedStateFromError(error: unknown): Partial<State> {
    return { error: error instanceof Error ? error.message : String(error) };
  }

  static getDerivedStateFromProps(props: Props, state: State): Partial<State> | null {
    return props.resetKey === state.resetKey ? null : { error: null, resetKey: props.resetKey };
  }

  override componentDidCatch(error: unknown): void {
    console.error("Preview failed:", error);
  }

  override render(): ReactNode {
    if (this.state.error === null) return this.props.children;
    return (
      <div role="alert" className="rounded-lg border border-rose-300 bg-white p-4 text-sm text-rose-800">
        Không dựng được bản xem trước của văn bản này: {this.state.error}
      </div>
    );
  }
}
