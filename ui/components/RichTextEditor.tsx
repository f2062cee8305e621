// The one editing field for every formatted text of a contract: a toolbar over an editable area. It shows
// mini-markup as formatted text and hands back mini-markup after every edit.
import { useCallback, useLayoutEffect, useRef, type ClipboardEvent, type KeyboardEvent, type ReactNode } from "react";
import { Bold, Eraser, Italic, List, Plus, Underline } from "lucide-react";
import { editorHtmlToRichText, pastedEditorHtml, richTextToEditorHtml } from "./richTextEditorContent";
import { carriedCaretOffset, placeCaret, readCaret, richTextPlain } from "./richTextCaret";

export interface RichTextEditorProps {
  value: string;
  onChange: (markup: string) => void;
  placeholder?: string;
  /** The area's accessible name: its field's label or its article's title. */
  label: string;
  minHeightPx?: number;
  compact?: boolean;
}

type FormatCommand = "bold" | "italic" | "underline";
const shortcuts: Record<string, FormatCommand> = { b: "bold", i: "italic", u: "underline" };

export function RichTextEditor({ value, onChange, placeholder, label, minHeightPx = 68, compact = false }: RichTextEditorProps) {
  const areaRef = useRef<HTMLDivElement>(null);
  // The last text loaded into the area or handed out; null until the first load.
  const lastValue = useRef<string | null>(null);
  const composing = useRef(false);
  const onChangeRef = useRef(onChange);
  useLayoutEffect(() => {
    onChangeRef.current = onChange;
  });

  // Load only a value that differs from the last one known, so the editor's own edits coming back leave the caret
  // alone. During an input-method composition the area is left alone; the composed text is handed out at its end.
  // A value loaded while the area holds the caret (the stored text tidied what was typed) keeps the caret at its
  // place in the text.
  useLayoutEffect(() => {
    const area = areaRef.current;
    if (!area || composing.current || value === lastValue.current) return;
    const caret = readCaret(area);
    // Built only from parsed, escaped segments: b, i, u and br are the only elements it can hold.
    area.innerHTML = richTextToEditorHtml(value);
    lastValue.current = value;
    if (caret) placeCaret(area, carriedCaretOffset(caret.text, richTextPlain(value), caret.offset));
  }, [value]);

  const handOut = useCallback(() => {
    const area = areaRef.current;
    if (!area || composing.current) return;
    const markup = editorHtmlToRichText(area.innerHTML);
    if (markup === lastValue.current) return;
    lastValue.current = markup;
    onChangeRef.current(markup);
  }, []);

  const run = useCallback(
    (command: FormatCommand | "removeFormat" | "insertText", text?: string) => {
      const area = areaRef.current;
      if (!area) return;
      area.focus();
      // Formats as elements (<b>, <i>, <u>), never as styled spans.
      document.execCommand("styleWithCSS", false, "false");
      document.execCommand(command, false, text);
      handOut();
    },
    [handOut],
  );

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.nativeEvent.isComposing || !(e.ctrlKey || e.metaKey) || e.altKey || e.shiftKey) return;
    const command = shortcuts[e.key.toLowerCase()];
    if (!command) return;
    e.preventDefault();
    run(command);
  };

  const onPaste = (e: ClipboardEvent<HTMLDivElement>) => {
    e.preventDefault();
    const html = pastedEditorHtml(e.clipboardData.getData("text/html"), e.clipboardData.getData("text/plain"));
    if (html !== "") document.execCommand("insertHTML", false, html);
    handOut();
  };

  const empty = value.trim() === "";
  return (
    <div className="rich-text-editor overflow-hidden rounded-lg border border-slate-300 bg-white focus-within:border-blue-500 focus-within:ring-2 focus-within:ring-blue-500/20 dark:border-line-dark dark:bg-panel-dark">
      <div
        role="toolbar"
        aria-label={`Định dạng: ${label}`}
        className={`flex items-center gap-0.5 border-b border-slate-200 bg-slate-50 dark:border-line-dark dark:bg-white/5 ${compact ? "px-1 py-0.5" : "px-1.5 py-1"}`}
      >
        <ToolButton tip="In đậm (Ctrl+B)" compact={compact} onPress={() => run("bold")}>
          <Bold size={compact ? 13 : 15} />
        </ToolButton>
        <ToolButton tip="In nghiêng (Ctrl+I)" compact={compact} onPress={() => run("italic")}>
          <Italic size={compact ? 13 : 15} />
        </ToolButton>
        <ToolButton tip="Gạch chân (Ctrl+U)" compact={compact} onPress={() => run("underline")}>
          <Underline size={compact ? 13 : 15} />
        </ToolButton>
        <span className="mx-1 h-4 w-px bg-slate-300 dark:bg-line-dark" aria-hidden="true" />
        <ToolButton tip="Chèn gạch đầu dòng (-)" compact={compact} onPress={() => run("insertText", "- ")}>
          <List size={compact ? 13 : 15} />
          <span className="ml-0.5 font-bold">-</span>
        </ToolButton>
        <ToolButton tip="Chèn ý phụ (+)" compact={compact} onPress={() => run("insertText", "+ ")}>
          <Plus size={compact ? 13 : 15} />
        </ToolButton>
        <ToolButton tip="Xóa định dạng chữ" compact={compact} onPress={() => run("removeFormat")}>
          <Eraser size={compact ? 13 : 15} />
        </ToolButton>
        {!compact && (
          <span className="ml-auto pr-1 text-[11px] text-muted dark:text-muted-dark">Soạn thảo như Word (Ctrl+B / I / U)</span>
        )}
      </div>
      <div className="relative">
        {empty && placeholder && (
          <div
            className="rich-text-placeholder pointer-events-none absolute inset-x-0 top-0 select-none px-3 py-2 text-sm text-muted dark:text-muted-dark"
            aria-hidden="true"
          >
            {placeholder}
          </div>
        )}
        <div
          ref={areaRef}
          className="rich-text-area px-3 py-2 text-sm leading-relaxed text-slate-900 outline-none dark:text-ink-dark"
          style={{ minHeight: `${minHeightPx}px`, whiteSpace: "pre-wrap", overflowWrap: "anywhere" }}
          contentEditable
          suppressContentEditableWarning
          role="textbox"
          aria-multiline="true"
          aria-label={label}
          aria-placeholder={placeholder}
          spellCheck={false}
          onInput={handOut}
          onBlur={handOut}
          onKeyDown={onKeyDown}
          onPaste={onPaste}
          onCompositionStart={() => {
            composing.current = true;
          }}
          onCompositionEnd={() => {
            composing.current = false;
            handOut();
          }}
        />
      </div>
    </div>
  );
}

function ToolButton({ tip, compact, onPress, children }: { tip: string; compact: boolean; onPress: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      title={tip}
      aria-label={tip}
      tabIndex={-1}
      className={`flex items-center justify-center rounded text-slate-600 hover:bg-slate-200 hover:text-slate-900 dark:text-slate-300 dark:hover:bg-white/10 ${compact ? "h-6 min-w-6 px-1" : "h-7 min-w-7 px-1.5"}`}
      // Acts as the button goes down, so the area keeps the focus and its selection.
      onMouseDown={(e) => {
        if (e.button !== 0) return;
        e.preventDefault();
        onPress();
      }}
    >
      {children}
    </button>
  );
}
