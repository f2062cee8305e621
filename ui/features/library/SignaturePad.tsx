// The drawing pad: a transparent 640 × 220 surface on the checkerboard, drawn on with mouse or pen, with the ink
// colours, the stroke width and the clear button. The surface stays light in the dark theme too: the inks are the
// colours the signature prints in, dark on paper, and would hardly show on a dark surface.
import { forwardRef, useImperativeHandle, useRef, useState, type PointerEvent } from "react";
import { Eraser } from "lucide-react";
import { lightCheckerboardStyle } from "../../components/Checkerboard";
import { trimCanvasToInk } from "../../components/signatureImage";

export const padWidth = 640;
export const padHeight = 220;

export const inkColours = [
  { value: "#0f3a96", title: "Xanh bút bi" },
  { value: "#111827", title: "Đen" },
  { value: "#dc2626", title: "Đỏ dấu" },
] as const;

/** The edge of every ink swatch: light, so that the dark inks stand out from the dark theme's panel as well. */
export const swatchEdge = "#e2e8f0";

export interface SignaturePadHandle {
  /** Whether something was drawn since the last clear. */
  hasDrawing(): boolean;
  /** The drawing cropped to its ink, as a PNG data URL. */
  trimmed(): Promise<string>;
  clear(): void;
}

/** A pointer position on the pad's element as pad pixels, proportionally in each direction. */
export function padPoint(clientX: number, clientY: number, box: { left: number; top: number; width: number; height: number }) {
  return {
    x: ((clientX - box.left) / Math.max(1, box.width)) * padWidth,
    y: ((clientY - box.top) / Math.max(1, box.height)) * padHeight,
  };
}

export const SignaturePad = forwardRef<SignaturePadHandle>(function SignaturePad(_props, ref) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const drawing = useRef(false);
  const drawn = useRef(false);
  const last = useRef({ x: 0, y: 0 });
  const [colour, setColour] = useState<string>(inkColours[0].value);
  const [lineWidth, setLineWidth] = useState(2.8);

  const clear = () => {
    const el = canvas.current;
    el?.getContext("2d")?.clearRect(0, 0, el.width, el.height);
    drawn.current = false;
    drawing.current = false;
  };

  useImperativeHandle(ref, () => ({
    hasDrawing: () => drawn.current,
    trimmed: () => (canvas.current ? trimCanvasToInk(canvas.current) : Promise.reject(new Error("Không khởi tạo được bộ xử lý ảnh."))),
    clear,
  }));

  const pointOf = (e: PointerEvent<HTMLCanvasElement>) => padPoint(e.clientX, e.clientY, e.currentTarget.getBoundingClientRect());

  const down = (e: PointerEvent<HTMLCanvasElement>) => {
    const ctx = e.currentTarget.getContext("2d");
    if (!ctx) return;
    e.preventDefault();
    try {
      e.currentTarget.setPointerCapture(e.pointerId);
    } catch {
      // A synthetic pointer cannot be captured; drawing still works while it stays on the pad.
    }
    const p = pointOf(e);
    ctx.strokeStyle = colour;
    ctx.fillStyle = colour;
    ctx.lineWidth = lineWidth;
    ctx.lineCap = "round";
    ctx.lineJoin = "round";
    // A press alone leaves a dot the size of the stroke, so a single click is ink too.
    ctx.beginPath();
    ctx.arc(p.x, p.y, lineWidth / 2, 0, Math.PI * 2);
    ctx.fill();
    ctx.beginPath();
    ctx.moveTo(p.x, p.y);
    last.current = p;
    drawing.current = true;
    drawn.current = true;
  };

  const move = (e: PointerEvent<HTMLCanvasElement>) => {
    if (!drawing.current) return;
    const ctx = e.currentTarget.getContext("2d");
    if (!ctx) return;
    const p = pointOf(e);
    ctx.lineTo(p.x, p.y);
    ctx.stroke();
    last.current = p;
  };

  const end = () => {
    drawing.current = false;
  };

  return (
    <div className="flex flex-col gap-2">
      <canvas
        ref={canvas}
        width={padWidth}
        height={padHeight}
        data-testid="signature-pad"
        role="img"
        aria-label="Khung ký trực tiếp"
        onPointerDown={down}
        onPointerMove={move}
        onPointerUp={end}
        onPointerCancel={end}
        onPointerLeave={end}
        style={lightCheckerboardStyle}
        className="block h-[208px] w-full cursor-crosshair touch-none rounded-lg border border-slate-300 dark:border-line-dark"
      />
      <div className="flex flex-wrap items-center gap-3 text-sm text-slate-700 dark:text-slate-300">
        <span>Màu mực:</span>
        {inkColours.map((c) => (
          <button
            key={c.value}
            type="button"
            title={c.title}
            aria-label={c.title}
            aria-pressed={colour === c.value}
            onClick={() => setColour(c.value)}
            style={{ backgroundColor: c.value, border: `2px solid ${swatchEdge}` }}
            className={`h-6 w-6 rounded-full transition-transform ${colour === c.value ? "scale-125 ring-2 ring-blue-400 ring-offset-2 dark:ring-offset-panel-dark" : ""}`}
          />
        ))}
        <label className="ml-2 flex items-center gap-2">
          Nét:
          <input
            type="range"
            min={1.5}
            max={6}
            step={0.5}
            value={lineWidth}
            onChange={(e) => setLineWidth(Number(e.target.value))}
            className="w-28 accent-blue-600"
          />
        </label>
        <button
          type="button"
          onClick={clear}
          className="ml-auto flex items-center gap-1 rounded-md border border-slate-300 px-2 py-1 hover:bg-slate-100 dark:border-line-dark dark:hover:bg-hover-dark"
        >
          <Eraser size={14} /> Xóa vẽ lại
        </button>
      </div>
    </div>
  );
});
