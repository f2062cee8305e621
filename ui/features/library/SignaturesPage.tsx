// The section "signatures": making transparent signature and stamp images from photos, scans or the drawing pad,
// and the stored images with their printed width and a quick attach to the open contract.
import { useCallback, useEffect, useRef, useState } from "react";
import { ImagePlus, PenLine, Save, Stamp, Trash2, Upload } from "lucide-react";
import { signatureWidthMm, signatureWidthMaxMm, signatureWidthMinMm, defaultSignatureWidthMm } from "../../calc";
import { Checkerboard } from "../../components/Checkerboard";
import { CheckField, inputClass, SelectField, TextField } from "../../components/fields";
import { IconButton } from "../../components/IconButton";
import type { SignatureSource } from "../../components/signatureImage";
import { cleanOrKeep, prepareSignatureCleanup } from "../../components/signatureWorker";
import { assignSlot, newSignatureImage, newSignatureName, quoted, roleLabel, signatureRoleLabels } from "../../components/signatureRecords";
import { errorText } from "../../host";
import { useHost } from "../../host/context";
import { pictureOf, type Contract, type SignatureImage, type SignatureRoleHint, type SignatureSlotKey } from "../../model";
import { chooseImageFile, imageTooLarge } from "../../store/imageFile";
import { useActions, useStore } from "../../store/react";
import { SignaturePad, type SignaturePadHandle } from "./SignaturePad";

/** Quick-attach entries: the slot, its entry in the selector and its name in the message. */
export const quickAttachSlots: readonly { key: SignatureSlotKey; entry: string; name: string }[] = [
  { key: "partyASig", entry: "Chữ ký Đại diện Bên A", name: "Chữ ký Đại diện Bên A" },
  { key: "partyAStamp", entry: "Con dấu đơn vị Bên A", name: "Con dấu Bên A" },
  { key: "partyBSig", entry: "Chữ ký Đại diện Bên B", name: "Chữ ký Đại diện Bên B" },
  { key: "partyBStamp", entry: "Con dấu công ty Bên B", name: "Con dấu Bên B" },
  { key: "staffSig", entry: "Chữ ký Chuyên viên / Người trình", name: "Chữ ký Chuyên viên / Người trình" },
  { key: "deptHeadSig", entry: "Chữ ký Lãnh đạo phòng (Trưởng phòng)", name: "Chữ ký Lãnh đạo phòng" },
  { key: "payAccSig", entry: "Chữ ký Kế toán thanh toán", name: "Chữ ký Kế toán thanh toán" },
  { key: "chiefAccSig", entry: "Chữ ký Kế toán trưởng", name: "Chữ ký Kế toán trưởng" },
];

/** The slot a saved image goes to when it is attached by its role. */
export const slotOfRole: Readonly<Record<SignatureRoleHint, SignatureSlotKey>> = {
  partyA: "partyASig",
  partyB: "partyBSig",
  staff: "staffSig",
  leader: "deptHeadSig",
  accountant: "payAccSig",
  stamp: "partyAStamp",
};

const roleOptions = Object.entries(signatureRoleLabels).map(([value, label]) => ({ value, label }));
const defaultThreshold = 222;
const sectionClass = "rounded-xl border border-slate-200 bg-white p-5 shadow-sm dark:border-line-dark dark:bg-panel-dark";

type Mode = "upload" | "draw";

export function SignaturesPage() {
  const host = useHost();
  const actions = useActions();
  const signatures = useStore((s) => s.workspace.signatures);
  const activeContract = useStore((s) => s.activeContract);
  const [mode, setMode] = useState<Mode>("upload");
  const [autoAttach, setAutoAttach] = useState(true);
  const [source, setSource] = useState<SignatureSource | null>(null);
  const [preview, setPreview] = useState<string | null>(null);
  const [threshold, setThreshold] = useState(defaultThreshold);
  const [enhanceInk, setEnhanceInk] = useState(true);
  const [name, setName] = useState("");
  const [role, setRole] = useState<SignatureRoleHint>("partyA");
  const [width, setWidth] = useState(defaultSignatureWidthMm);
  const [choosing, setChoosing] = useState(false);
  const pad = useRef<SignaturePadHandle>(null);
  const computation = useRef(0);
  useEffect(prepareSignatureCleanup, []);

  useEffect(() => {
    const run = ++computation.current;
    if (source === null) {
      setPreview(null);
      return;
    }
    cleanOrKeep(source, { whiteThreshold: threshold, enhanceInk, autoTrim: true }, true).then(
      (result) => {
        if (run === computation.current) setPreview(result);
      },
      (error: unknown) => {
        if (run !== computation.current) return;
        // An image that cannot be decoded is dropped: it would only print as a broken picture.
        setSource(null);
        setPreview(null);
        actions.notify(errorText(error), "error");
      },
    );
  }, [source, threshold, enhanceInk, actions]);

  const choose = async () => {
    if (choosing) return;
    setChoosing(true);
    try {
      const chosen = await chooseImageFile(host, "Ảnh chữ ký");
      if (!chosen) return;
      setSource(chosen.source);
      setName((current) => (current === "" ? chosen.name : current));
    } catch (error) {
      // A failed dialog or read leaves the page as it was; only an oversized file is worth a word.
      if (errorText(error) === imageTooLarge) actions.notify(imageTooLarge, "error");
    } finally {
      setChoosing(false);
    }
  };

  const attach = useCallback(
    (contract: Contract | null, image: SignatureImage, key: SignatureSlotKey, silent: boolean) => {
      if (!contract) return false;
      actions.updateContract(contract.id, assignSlot(key, image.id));
      if (!silent) {
        const slot = quickAttachSlots.find((s) => s.key === key)!;
        actions.notify(`Đã gắn ${quoted(image.name)} vào ${slot.name} và bật hiển thị chữ ký.`, "success");
      }
      return true;
    },
    [actions],
  );

  const save = async () => {
    let dataUrl: string;
    if (mode === "upload") {
      if (preview === null) {
        actions.notify("Vui lòng chọn ảnh chữ ký trước.", "warning");
        return;
      }
      dataUrl = preview;
    } else {
      if (!pad.current?.hasDrawing()) {
        actions.notify("Vui lòng vẽ chữ ký vào khung trước khi lưu.", "warning");
        return;
      }
      try {
        dataUrl = await pad.current.trimmed();
      } catch (error) {
        actions.notify(errorText(error), "error");
        return;
      }
    }
    const image = newSignatureImage({ name: name.trim() || newSignatureName, roleHint: role, dataUrl, widthMm: width });
    actions.upsertSignature(image);
    const attached = autoAttach && attach(activeContract, image, slotOfRole[role], true);
    setName("");
    setSource(null);
    setPreview(null);
    pad.current?.clear();
    actions.notify(
      attached ? `Đã lưu ${quoted(image.name)} và tự động gắn vào hồ sơ đang mở.` : `Đã lưu ${quoted(image.name)} vào Kho chữ ký.`,
      "success",
    );
  };

  const modeButton = (value: Mode, label: string, Icon: typeof Upload) => (
    <button
      type="button"
      aria-pressed={mode === value}
      onClick={() => setMode(value)}
      className={`flex items-center gap-1.5 rounded-md px-3 py-1.5 text-sm font-medium ${
        mode === value ? "bg-white text-blue-700 shadow-sm dark:bg-hover-dark dark:text-white" : "text-slate-600 dark:text-slate-400"
      }`}
    >
      <Icon size={15} /> {label}
    </button>
  );

  return (
    <div data-testid="signatures-page" className="mx-auto flex max-w-6xl flex-col gap-6 p-6">
      <section className={sectionClass}>
        <div className="mb-4 flex flex-wrap items-start justify-between gap-3">
          <div>
            <h2 className="text-base font-semibold text-slate-900 dark:text-white">Tạo / Nạp Chữ ký &amp; Con dấu nền trong suốt</h2>
            <p className="text-sm text-slate-500 dark:text-slate-400">
              Tải ảnh chụp chữ ký giấy để tự động tách nền trắng hoặc ký trực tiếp bằng chuột/bút.
            </p>
          </div>
          <div className="flex rounded-lg bg-slate-100 p-1 dark:bg-canvas-dark">
            {modeButton("upload", "Tải ảnh & Tách nền", Upload)}
            {modeButton("draw", "Ký trực tiếp", PenLine)}
          </div>
        </div>
        <div className="grid gap-6 md:grid-cols-2">
          <div className="flex flex-col gap-3">
            {mode === "upload" ? (
              <>
                <Checkerboard className="flex h-[208px] items-center justify-center overflow-hidden rounded-lg border border-slate-300 dark:border-line-dark">
                  {preview !== null ? (
                    <img src={preview} alt="Xem trước chữ ký" className="max-h-full max-w-full object-contain" />
                  ) : (
                    <button
                      type="button"
                      disabled={choosing}
                      onClick={() => void choose()}
                      className="flex h-full w-full flex-col items-center justify-center gap-2 text-sm font-medium disabled:opacity-60"
                    >
                      <ImagePlus size={36} />
                      Bấm để chọn ảnh chữ ký hoặc con dấu (PNG / JPG)
                    </button>
                  )}
                </Checkerboard>
                <div className="flex flex-wrap items-center gap-4 text-sm text-slate-700 dark:text-slate-300">
                  <button
                    type="button"
                    disabled={choosing}
                    onClick={() => void choose()}
                    className="flex items-center gap-1 rounded-md border border-slate-300 px-2.5 py-1 hover:bg-slate-100 disabled:opacity-60 dark:border-line-dark dark:hover:bg-hover-dark"
                  >
                    <Upload size={14} /> Chọn ảnh khác
                  </button>
                  <label className="flex items-center gap-2">
                    Lọc nền ({threshold}):
                    <input
                      type="range"
                      min={140}
                      max={250}
                      step={1}
                      value={threshold}
                      onChange={(e) => setThreshold(Number(e.target.value))}
                      className="w-32 accent-blue-600"
                    />
                  </label>
                  <CheckField label="Làm đậm mực" checked={enhanceInk} onChange={setEnhanceInk} />
                </div>
              </>
            ) : (
              <SignaturePad ref={pad} />
            )}
          </div>
          <div className="flex flex-col gap-4">
            <TextField
              label="Tên gọi chữ ký / con dấu"
              value={name}
              onChange={setName}
              placeholder="VD: Chữ ký Giám đốc Bên A / Con dấu công ty..."
            />
            <SelectField label="Phân loại vai trò" value={role} options={roleOptions} onChange={(v) => setRole(v as SignatureRoleHint)} />
            <label className="flex flex-col gap-1 text-sm text-slate-700 dark:text-slate-300">
              <span>
                Chiều rộng hiển thị trên giấy A4: <b>{width} mm</b>
              </span>
              <input
                type="range"
                min={signatureWidthMinMm}
                max={signatureWidthMaxMm}
                step={1}
                value={width}
                onChange={(e) => setWidth(Number(e.target.value))}
                className="accent-blue-600"
              />
            </label>
            {activeContract && (
              <label className="flex items-start gap-2 text-sm text-slate-700 dark:text-slate-300">
                <input
                  type="checkbox"
                  checked={autoAttach}
                  onChange={(e) => setAutoAttach(e.target.checked)}
                  className="mt-0.5 h-4 w-4 shrink-0 accent-blue-600"
                />
                <span>
                  Tự động gắn ngay vào bộ hồ sơ đang mở (<b className="whitespace-nowrap">{activeContract.contractNumber || "Hồ sơ hiện tại"}</b>) theo vai trò đã chọn
                </span>
              </label>
            )}
            <button
              type="button"
              onClick={() => void save()}
              className="flex items-center justify-center gap-2 rounded-lg bg-blue-600 px-4 py-2 text-sm font-semibold text-white hover:bg-blue-700"
            >
              <Save size={16} /> Lưu vào Kho chữ ký
            </button>
          </div>
        </div>
      </section>

      <section className={sectionClass}>
        <h2 className="mb-4 flex items-center gap-2 text-base font-semibold text-slate-900 dark:text-white">
          <Stamp size={18} /> Kho chữ ký &amp; con dấu đã lưu ({signatures.length})
        </h2>
        {signatures.length === 0 ? (
          <p className="text-sm italic text-slate-500 dark:text-slate-400">Chưa có chữ ký nào được lưu.</p>
        ) : (
          <div className="grid gap-4 md:grid-cols-3">
            {signatures.map((image) => (
              <SignatureCard
                key={image.id}
                image={image}
                hasContract={activeContract !== null}
                onWidth={(widthMm) => actions.upsertSignature({ ...image, widthMm })}
                onDelete={() => actions.deleteSignature(image.id)}
                onAttach={(key) => attach(activeContract, image, key, false)}
              />
            ))}
          </div>
        )}
      </section>
    </div>
  );
}

function SignatureCard({
  image,
  hasContract,
  onWidth,
  onDelete,
  onAttach,
}: {
  image: SignatureImage;
  hasContract: boolean;
  onWidth: (widthMm: number) => void;
  onDelete: () => void;
  onAttach: (key: SignatureSlotKey) => void;
}) {
  const width = signatureWidthMm(image.widthMm);
  const label = roleLabel(image.roleHint);
  const picture = pictureOf(image);
  return (
    <div data-testid="signature-card" className="flex flex-col gap-2 rounded-lg border border-slate-200 p-3 dark:border-line-dark">
      <Checkerboard className="flex h-28 items-center justify-center overflow-hidden rounded-md">
        {picture !== undefined && <img src={picture} alt={image.name} className="max-h-full max-w-full object-contain" />}
      </Checkerboard>
      <div className="flex items-start gap-2">
        <div className="min-w-0 flex-1">
          <div className="text-sm font-semibold break-words text-slate-900 dark:text-white">{image.name}</div>
          <div className="text-xs text-slate-500 dark:text-slate-400">
            {label} · Rộng {width}mm
          </div>
        </div>
        <IconButton title="Xóa" tone="danger" onClick={onDelete} icon={Trash2} />
      </div>
      <label className="flex items-center gap-2 text-xs text-slate-600 dark:text-slate-400">
        Cỡ trên giấy:
        <input
          type="range"
          min={signatureWidthMinMm}
          max={signatureWidthMaxMm}
          step={1}
          value={width}
          onChange={(e) => onWidth(Number(e.target.value))}
          className="min-w-0 flex-1 accent-blue-600"
        />
        <span>{width}mm</span>
      </label>
      {/* An image without a picture would print nothing: it is not attached. */}
      {hasContract && picture !== undefined && (
        <select
          aria-label="Gắn nhanh vào hồ sơ đang mở"
          value=""
          onChange={(e) => {
            if (e.target.value) onAttach(e.target.value as SignatureSlotKey);
          }}
          className={inputClass}
        >
          <option value="">+ Gắn nhanh vào hồ sơ đang mở...</option>
          {quickAttachSlots.map((s) => (
            <option key={s.key} value={s.key}>
              {s.entry}
            </option>
          ))}
        </select>
      )}
    </div>
  );
}
