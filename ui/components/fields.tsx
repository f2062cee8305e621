// The field kit of every step and page: a labelled field is a <label for> and its control; an icon-only button
// carries its tooltip as its accessible name too. Fields hand back values; they never change a record themselves.
import { useId, useRef, useState, type ReactNode } from "react";
import { IconButton } from "./IconButton";
import { Growing } from "./Growing";
import { ArrowDown, ArrowUp, CalendarDays, Trash2 } from "lucide-react";
import { dateEntryText, pickerValue, readDateEntry } from "./dateEntry";

const labelClass = "mb-1 block text-xs font-medium text-slate-600 dark:text-slate-400";
export const inputClass =
  "w-full rounded-lg border border-slate-300 bg-white px-3 py-2 text-sm text-slate-900 placeholder:text-muted dark:placeholder:text-muted-dark " +
  "disabled:opacity-60 dark:border-line-dark dark:bg-canvas-dark dark:text-slate-100";

/**
 * A typed number: empty, unreadable or 0 gives `fallback`, anything else the number as read. With the usual
 * fallback 0 that is "empty or unreadable counts as 0"; fields with a default of their own pass it.
 */
export function readNumberEntry(text: string, fallback = 0): number {
  const trimmed = text.trim();
  const value = Number(trimmed);
  return trimmed === "" || !Number.isFinite(value) || value === 0 ? fallback : value;
}

interface FieldFrame {
  label: string;
  /** Layout classes of the field's box (grid spans and the like). */
  className?: string;
}

function Labelled({ id, label, className, children }: FieldFrame & { id: string; children: ReactNode }) {
  return (
    <div className={className}>
      <label htmlFor={id} className={labelClass}>
        {label}
      </label>
      {children}
    </div>
  );
}

export interface TextFieldProps extends FieldFrame {
  value: string | null | undefined;
  onChange: (text: string) => void;
  placeholder?: string;
  /** A text area of at least this many lines (it grows with its text) in place of a one-line field. */
  rows?: number;
  /** A one-line text shown whole: where the field is too narrow it wraps onto more lines (Enter adds none). */
  wrap?: boolean;
  disabled?: boolean;
}

/** A one-line text field, or a text area with `rows`; hands back the text as typed (nothing is trimmed). */
export function TextField({ label, className, value, onChange, placeholder, rows, wrap, disabled }: TextFieldProps) {
  const id = useId();
  const common = {
    id,
    value: value ?? "",
    placeholder,
    disabled,
    className: inputClass,
  };
  return (
    <Labelled id={id} label={label} className={className}>
      {rows ? (
        <Growing text={common.value}>
          <textarea {...common} rows={rows} onChange={(e) => onChange(e.target.value)} />
        </Growing>
      ) : wrap ? (
        <WrappingText {...common} onChange={onChange} />
      ) : (
        <input {...common} type="text" onChange={(e) => onChange(e.target.value)} />
      )}
    </Labelled>
  );
}

export interface WrappingTextProps {
  value: string;
  onChange: (text: string) => void;
  placeholder?: string;
  disabled?: boolean;
  id?: string;
  /** The accessible name, where no label names the field. */
  "aria-label"?: string;
  className?: string;
}

/** A one-line text shown whole: where the field is too narrow it wraps onto more lines (Enter adds none). */
export function WrappingText({ value, onChange, placeholder, className, ...rest }: WrappingTextProps) {
  return (
    <Growing text={value || (placeholder ?? "")}>
      <textarea
        {...rest}
        value={value}
        placeholder={placeholder}
        className={className ?? inputClass}
        rows={1}
        onKeyDown={(e) => {
          if (e.key === "Enter" && !e.nativeEvent.isComposing) e.preventDefault();
        }}
        onChange={(e) => onChange(e.target.value.replace(/\r?\n/g, " "))}
      />
    </Growing>
  );
}

export interface NumberFieldProps extends FieldFrame {
  value: number | null | undefined;
  onChange: (value: number) => void;
  /** What an empty, unreadable or 0 entry stores. */
  fallback?: number;
  min?: number;
  max?: number;
  step?: number;
  placeholder?: string;
  disabled?: boolean;
  /** Where given, an emptied entry calls this in place of `onChange` (a field whose blank means "no value"). */
  onClear?: () => void;
}

/**
 * A number field. Every keystroke hands back the number read by `readNumberEntry`; while the field has the focus
 * it keeps what is typed (an emptied field stays empty), and shows the stored number again when it loses it.
 */
export function NumberField({
  label,
  className,
  value,
  onChange,
  fallback = 0,
  min,
  max,
  step,
  placeholder,
  disabled,
  onClear,
}: NumberFieldProps) {
  const id = useId();
  const [draft, setDraft] = useState<string | null>(null);
  const shown = draft ?? (typeof value === "number" && Number.isFinite(value) ? String(value) : "");
  return (
    <Labelled id={id} label={label} className={className}>
      <input
        id={id}
        type="number"
        inputMode="decimal"
        value={shown}
        min={min}
        max={max}
        step={step}
        placeholder={placeholder}
        disabled={disabled}
        className={inputClass}
        onFocus={() => setDraft(shown)}
        onBlur={() => setDraft(null)}
        onChange={(e) => {
          setDraft(e.target.value);
          if (onClear && e.target.value.trim() === "") onClear();
          else onChange(readNumberEntry(e.target.value, fallback));
        }}
      />
    </Labelled>
  );
}

export interface DateInputProps {
  /** Year-month-day, or empty. */
  value: string | null | undefined;
  onChange: (date: string) => void;
  id?: string;
  /** The accessible name, where no label names the field. */
  "aria-label"?: string;
}

/**
 * A calendar date typed as day/month/year, with a button that opens the calendar. A click into the field lets the
 * date be typed at once; each key that completes a real date (or empties the field) hands back its year-month-day
 * text. While the field has the focus it keeps what is typed (an entry that is no date yet stores nothing); it shows the
 * stored date again when it loses the focus.
 */
export function DateInput({ value, onChange, id, "aria-label": ariaLabel }: DateInputProps) {
  const [draft, setDraft] = useState<string | null>(null);
  const picker = useRef<HTMLInputElement>(null);
  // A click that brings the focus selects the whole date, so what is typed next replaces it; a later click places
  // the caret as usual.
  const focusedByClick = useRef(false);
  const shown = draft ?? dateEntryText(value);
  const unreadable = draft !== null && readDateEntry(draft) === null;
  const openCalendar = () => {
    const el = picker.current;
    if (!el) return;
    try {
      el.showPicker();
    } catch {
      el.focus();
      el.click();
    }
  };
  return (
    <div className="relative">
      <input
        id={id}
        aria-label={ariaLabel}
        type="text"
        autoComplete="off"
        placeholder="dd/mm/yyyy"
        value={shown}
        aria-invalid={unreadable || undefined}
        className={`${inputClass} pr-9 tabular-nums`}
        onFocus={(e) => {
          setDraft(shown);
          e.currentTarget.select();
        }}
        onMouseDown={(e) => {
          focusedByClick.current = e.currentTarget.ownerDocument.activeElement !== e.currentTarget;
        }}
        onMouseUp={(e) => {
          if (focusedByClick.current) e.preventDefault();
          focusedByClick.current = false;
        }}
        onBlur={() => setDraft(null)}
        onChange={(e) => {
          setDraft(e.target.value);
          const read = readDateEntry(e.target.value);
          if (read !== null && read !== (value ?? "")) onChange(read);
        }}
      />
      {/* The calendar belongs to this stand-in, under the button: it is never typed into. */}
      <input
        ref={picker}
        type="date"
        tabIndex={-1}
        aria-hidden="true"
        value={pickerValue(value)}
        onChange={(e) => onChange(e.target.value)}
        className="pointer-events-none absolute inset-y-0 right-0 w-9 opacity-0"
      />
      <button
        type="button"
        title="Chọn ngày trên lịch"
        onClick={openCalendar}
        className="absolute inset-y-0 right-0 flex w-9 items-center justify-center rounded-r-lg text-slate-500 hover:text-slate-800 dark:text-slate-400 dark:hover:text-white"
      >
        <CalendarDays size={15} aria-hidden="true" />
      </button>
    </div>
  );
}

export interface DateFieldProps extends FieldFrame {
  /** Year-month-day, or empty. */
  value: string | null | undefined;
  onChange: (date: string) => void;
}

/** A labelled calendar date as year-month-day text; an empty text when cleared. */
export function DateField({ label, className, value, onChange }: DateFieldProps) {
  const id = useId();
  return (
    <Labelled id={id} label={label} className={className}>
      <DateInput id={id} value={value} onChange={onChange} />
    </Labelled>
  );
}

export interface SelectOption {
  value: string;
  label: string;
}

export interface SelectFieldProps extends FieldFrame {
  value: string;
  options: readonly SelectOption[];
  onChange: (value: string) => void;
}

export function SelectField({ label, className, value, options, onChange }: SelectFieldProps) {
  const id = useId();
  return (
    <Labelled id={id} label={label} className={className}>
      <select id={id} value={value} className={inputClass} onChange={(e) => onChange(e.target.value)}>
        {options.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </select>
    </Labelled>
  );
}

export interface CheckFieldProps {
  label: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
  className?: string;
}

/** A check box followed by its label. */
export function CheckField({ label, checked, onChange, className }: CheckFieldProps) {
  const id = useId();
  return (
    <div className={`flex items-center gap-2 ${className ?? ""}`}>
      <input
        id={id}
        type="checkbox"
        checked={checked}
        onChange={(e) => onChange(e.target.checked)}
        className="h-4 w-4 shrink-0 accent-blue-600"
      />
      <label htmlFor={id} className="text-sm text-slate-800 dark:text-slate-200">
        {label}
      </label>
    </div>
  );
}

// The one icon button, offered with the other shared fields.
export { IconButton, type IconButtonProps } from "./IconButton";

export interface RowButtonsProps {
  onUp: () => void;
  onDown: () => void;
  onRemove: () => void;
  /** Up is disabled on the first row, down on the last. */
  first: boolean;
  last: boolean;
  /** Names of the three buttons where a screen gives its own. */
  names?: { up?: string; down?: string; remove?: string };
}

/** Move up, move down and delete of one row of a list. */
export function RowButtons({ onUp, onDown, onRemove, first, last, names }: RowButtonsProps) {
  return (
    <div className="flex shrink-0 items-center gap-0.5">
      <IconButton title={names?.up ?? "Lên"} icon={ArrowUp} onClick={onUp} disabled={first} />
      <IconButton title={names?.down ?? "Xuống"} icon={ArrowDown} onClick={onDown} disabled={last} />
      <IconButton title={names?.remove ?? "Xóa"} icon={Trash2} onClick={onRemove} tone="danger" />
    </div>
  );
}
