// @vitest-environment jsdom
import { act, useState } from "react";
import type { Root } from "react-dom/client";
import { bodyRoot, button, field, typeInto } from "../test/dom";
import { CheckField, DateField, NumberField, readNumberEntry, RowButtons, SelectField, TextField } from "./fields";
import { dateEntryText, readDateEntry } from "./dateEntry";

let root: Root;
let container: HTMLElement;
let unmount: () => void;
beforeEach(() => {
  ({ container, root, unmount } = bodyRoot());
});
afterEach(() => {
  unmount();
});
const render = (node: React.ReactNode) => act(() => root.render(node));

test.each([
  ["45", 30, 45],
  ["0", 30, 30],
  ["", 30, 30],
  ["   ", 30, 30],
  ["abc", 30, 30],
  ["2.5", 0, 2.5],
  [" 7 ", 0, 7],
  ["", 0, 0],
  ["-3", 0, -3],
  ["Infinity", 2, 2],
])("number entry %j with default %s reads %s", (text, fallback, value) => {
  expect(readNumberEntry(text, fallback)).toBe(value);
});

test.each([
  ["", ""],
  ["  ", ""],
  ["05/03/2025", "2025-03-05"],
  ["5/3/2025", "2025-03-05"],
  [" 5 / 3 / 2025 ", "2025-03-05"],
  ["05.03.2025", "2025-03-05"],
  ["05-03-2025", "2025-03-05"],
  ["05032025", "2025-03-05"],
  ["2025-03-05", "2025-03-05"],
  ["29/02/2024", "2024-02-29"],
  ["31/12/2025", "2025-12-31"],
  // Still being typed, or no such day: nothing is stored.
  ["05/03/202", null],
  ["05/03", null],
  ["0503202", null],
  ["29/02/2025", null],
  ["31/04/2025", null],
  ["00/03/2025", null],
  ["05/13/2025", null],
  ["05/03/25", null],
  ["05/03/0999", null],
  ["hôm nay", null],
])("date entry %j stores %j", (text, stored) => {
  expect(readDateEntry(text)).toBe(stored);
});

test.each([
  ["2025-03-05", "05/03/2025"],
  ["2025-3-5", "05/03/2025"],
  ["", ""],
  [null, ""],
  ["không rõ", "không rõ"],
])("the stored date %j shows as %j", (stored, text) => {
  expect(dateEntryText(stored)).toBe(text);
});

test("a date field takes the day/month/year typed into it, stores each whole date, and shows the stored one after", () => {
  const stored: string[] = [];
  function Host() {
    const [value, setValue] = useState("2025-01-31");
    return (
      <DateField
        label="Ngày ký Hợp đồng"
        value={value}
        onChange={(date) => {
          stored.push(date);
          setValue(date);
        }}
      />
    );
  }
  render(<Host />);
  const input = field(container, "Ngày ký Hợp đồng");
  expect(input.value).toBe("31/01/2025");
  act(() => input.focus());
  for (const typed of ["1", "15", "15/", "15/0", "15/03", "15/03/", "15/03/2", "15/03/20", "15/03/202", "15/03/2025"]) typeInto(input, typed);
  expect(stored).toEqual(["2025-03-15"]);
  expect(input.getAttribute("aria-invalid")).toBeNull();
  // A day that does not exist is marked and stores nothing; leaving the field shows the stored date again.
  typeInto(input, "31/02/2025");
  expect(input.getAttribute("aria-invalid")).toBe("true");
  expect(input.value).toBe("31/02/2025");
  act(() => input.blur());
  expect(input.value).toBe("15/03/2025");
  expect(input.getAttribute("aria-invalid")).toBeNull();
  // Emptied, it stores the empty text at once.
  act(() => input.focus());
  typeInto(input, "");
  expect(stored).toEqual(["2025-03-15", ""]);
  // The calendar's choice is stored too.
  const calendar = container.querySelector<HTMLInputElement>('input[type="date"]')!;
  typeInto(calendar, "2026-07-04");
  expect(stored.at(-1)).toBe("2026-07-04");
  act(() => input.blur());
  expect(input.value).toBe("04/07/2026");
});

test("every field's label names its control, with the exact text", () => {
  render(
    <>
      <TextField label="Số hợp đồng *" value="" onChange={() => {}} />
      <TextField label="Ghi chú" value="" rows={2} onChange={() => {}} />
      <NumberField label="Hiệu lực báo giá (ngày)" value={30} onChange={() => {}} />
      <DateField label="Ngày ký Hợp đồng" value="" onChange={() => {}} />
      <SelectField label="Loại hợp đồng" value="a" options={[{ value: "a", label: "A" }]} onChange={() => {}} />
      <CheckField label="Chèn căn cứ" checked={false} onChange={() => {}} />
    </>,
  );
  const kinds = ["Số hợp đồng *", "Ghi chú", "Hiệu lực báo giá (ngày)", "Ngày ký Hợp đồng", "Loại hợp đồng", "Chèn căn cứ"].map((label) => {
    const control = field<HTMLElement>(container, label);
    return control.tagName.toLowerCase() + (control.getAttribute("type") ? ":" + control.getAttribute("type") : "");
  });
  expect(kinds).toEqual(["input:text", "textarea", "input:number", "input:text", "select", "input:checkbox"]);
  // Ids are unique on the page.
  const ids = [...container.querySelectorAll("[id]")].map((e) => e.id);
  expect(new Set(ids).size).toBe(ids.length);
});

test("a number field keeps an emptied entry while it has the focus and stores the default; it shows the stored value after", () => {
  const stored: number[] = [];
  function Host() {
    const [value, setValue] = useState(45);
    return (
      <NumberField
        label="Số ngày"
        value={value}
        fallback={30}
        onChange={(n) => {
          stored.push(n);
          setValue(n);
        }}
      />
    );
  }
  render(<Host />);
  const input = field(container, "Số ngày");
  act(() => input.focus());
  typeInto(input, "");
  expect(input.value).toBe("");
  typeInto(input, "0");
  expect(input.value).toBe("0");
  typeInto(input, "60");
  expect(stored).toEqual([30, 30, 60]);
  typeInto(input, "");
  act(() => input.blur());
  expect(input.value).toBe("30");
});

test("a number field with onClear hands an emptied entry there and a typed 0 to onChange", () => {
  const calls: (number | "cleared")[] = [];
  render(<NumberField label="Đơn giá" value={500} onChange={(n) => calls.push(n)} onClear={() => calls.push("cleared")} />);
  const input = field(container, "Đơn giá");
  for (const text of ["", "0", "1200", ""]) typeInto(input, text);
  expect(calls).toEqual(["cleared", 0, 1200, "cleared"]);
});

test("row buttons: named Lên, Xuống, Xóa unless given names; up off on the first row, down on the last", () => {
  const pressed: string[] = [];
  const rows = (first: boolean, last: boolean, names?: { remove: string }) => (
    <RowButtons first={first} last={last} names={names} onUp={() => pressed.push("up")} onDown={() => pressed.push("down")} onRemove={() => pressed.push("remove")} />
  );
  render(rows(true, false));
  const [up, down, remove] = ["Lên", "Xuống", "Xóa"].map((name) => button(container, name));
  expect([up, down, remove].map((b) => [b.title, b.disabled])).toEqual([
    ["Lên", true],
    ["Xuống", false],
    ["Xóa", false],
  ]);
  act(() => [up, down, remove].forEach((b) => b.click()));
  expect(pressed).toEqual(["down", "remove"]);
  render(rows(false, true, { remove: "Xóa dòng" }));
  expect(button(container, "Xuống").disabled).toBe(true);
  expect(button(container, "Xóa dòng").title).toBe("Xóa dòng");
});
