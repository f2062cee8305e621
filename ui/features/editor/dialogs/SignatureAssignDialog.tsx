// The assignment dialog of one contract: each of the eight image slots is filled from the saved images or from an
// uploaded file (cleaned first); "remember" writes the images back to the client profile and the directory entry.
import { useCallback, useEffect, useState } from "react";
import { CheckCircle2, Library, Loader2, Stamp, Upload } from "lucide-react";
import { signatureWidthMm } from "../../../calc";
import { Checkerboard } from "../../../components/Checkerboard";
import { inputClass } from "../../../components/fields";
import { cleanOrKeep, prepareSignatureCleanup } from "../../../components/signatureWorker";
import { assignSlot, newSignatureImage, quoted } from "../../../components/signatureRecords";
import { errorText } from "../../../host";
import { useHost } from "../../../host/context";
import {
  countAssignedSignatures,
  imagesWithPicture,
  pictureOf,
  signatureSlots,
  slotImage,
  type SignatureSlot,
  type SignatureSlotKey,
} from "../../../model";
import { chooseImageFile } from "../../../store/imageFile";
import { useActions, useStore, useStoreApi } from "../../../store/react";
import type { StepScreenProps } from "../stepScreen";
import { rememberedPartyA, rememberedPartyB } from "./signatureRemember";
import { DialogCloseButton } from "../../../components/DialogCloseButton";
import { ModalFrame } from "../../../components/ModalFrame";

export interface SignatureAssignDialogProps extends StepScreenProps {
  onClose: () => void;
}

export function SignatureAssignDialog({ contract, onChange, onClose }: SignatureAssignDialogProps) {
  const host = useHost();
  const store = useStoreApi();
  const actions = useActions();
  const signatures = useStore((s) => s.workspace.signatures);
  const [busySlot, setBusySlot] = useState<SignatureSlotKey | null>(null);
  const [remember, setRemember] = useState(true);
  const assigned = countAssignedSignatures(contract, signatures);
  // Only an image with a picture is offered: one without would print nothing and show as no image.
  const offered = imagesWithPicture(signatures);
  useEffect(prepareSignatureCleanup, []);

  const upload = useCallback(
    async (slot: SignatureSlot) => {
      setBusySlot(slot.key);
      try {
        const chosen = await chooseImageFile(host, "Ảnh chữ ký / con dấu");
        if (!chosen) return;
        const dataUrl = await cleanOrKeep(chosen.source, { whiteThreshold: 222, enhanceInk: true, autoTrim: true }, !host.isDesktopHost());
        const image = newSignatureImage({
          name: chosen.name || slot.label,
          roleHint: slot.roleHint,
          dataUrl,
          widthMm: slot.roleHint === "stamp" ? 34 : 36,
        });
        actions.upsertSignature(image);
        onChange(assignSlot(slot.key, image.id));
        actions.notify(`Đã tải & gắn ${quoted(image.name)} (đã tự động tách nền trắng).`, "success");
      } catch (error) {
        actions.notify(errorText(error), "error");
      } finally {
        setBusySlot((current) => (current === slot.key ? null : current));
      }
    },
    [host, actions, onChange],
  );

  const apply = () => {
    if (remember) {
      const workspace = store.getState().workspace;
      const current = workspace.contracts.find((c) => c.id === contract.id) ?? contract;
      const profileA = rememberedPartyA(current, workspace);
      if (profileA) actions.upsertPartyA(profileA);
      const profileB = rememberedPartyB(current, workspace.partyBDirectory, workspace.signatures);
      if (profileB) actions.upsertPartyB(profileB);
    }
    onClose();
  };

  const openLibrary = () => {
    onClose();
    actions.setActiveSection("signatures");
  };

  return (
    <ModalFrame
      title="Gắn Chữ ký & Con dấu vào Bộ hồ sơ"
      onClose={onClose}
      testId="signature-assign-dialog"
      dimClass="bg-slate-900/50"
      boxClass="flex max-h-[92vh] w-full max-w-6xl flex-col overflow-hidden rounded-xl border border-slate-200 bg-white shadow-2xl dark:border-line-dark dark:bg-panel-dark"
    >
      <header className="flex items-start gap-3 border-b border-slate-200 px-5 py-4 dark:border-line-dark">
        <Stamp size={22} className="mt-0.5 text-blue-600" />
        <div className="min-w-0 flex-1">
          <h2 className="text-base font-semibold text-slate-900 dark:text-white">Gắn Chữ ký &amp; Con dấu vào Bộ hồ sơ</h2>
          <p className="text-sm text-slate-500 dark:text-slate-400">
            Chọn ảnh đã lưu trong Kho hoặc tải trực tiếp từng vị trí (tự động tách nền trắng)
          </p>
        </div>
        <DialogCloseButton onClose={onClose} />
      </header>

      <div className="min-h-0 flex-1 overflow-y-auto px-5 py-4">
        <div className="mb-4 flex flex-wrap items-center gap-3 rounded-lg bg-blue-50 px-4 py-3 dark:bg-blue-500/10">
          <div className="min-w-0 flex-1 text-sm text-slate-800 dark:text-slate-200">
            <label className="flex items-center gap-2 font-medium">
              <input
                type="checkbox"
                checked={contract.showSignatures === true}
                onChange={(e) => {
                  const on = e.target.checked;
                  onChange((c) => ({ ...c, showSignatures: on }));
                }}
                className="h-4 w-4 accent-blue-600"
              />
              Hiển thị chữ ký &amp; con dấu trên bản xem trước và khi xuất Word / PDF
            </label>
            <p data-testid="assigned-count" className="mt-1 text-slate-600 dark:text-slate-400">
              Hiện đã gắn <b>{assigned}</b> vị trí cho bộ hợp đồng này.
            </p>
          </div>
          <button
            type="button"
            onClick={openLibrary}
            className="flex items-center gap-1.5 rounded-md border border-blue-300 bg-white px-3 py-1.5 text-sm font-medium text-blue-700 hover:bg-blue-50 dark:border-blue-500/40 dark:bg-transparent dark:text-blue-300"
          >
            <Library size={15} /> Kho chữ ký ({signatures.length})
          </button>
        </div>

        {signatures.length === 0 && (
          <p className="mb-4 rounded-lg border border-amber-300 bg-amber-50 px-4 py-3 text-sm text-amber-900 dark:border-amber-500/40 dark:bg-amber-500/10 dark:text-amber-200">
            <b>Kho chữ ký hiện đang trống.</b> Bạn có thể bấm nút <b>“Tải ảnh”</b> ở từng vị trí bên dưới để chọn ảnh chụp chữ ký / con
            dấu (phần mềm tự tách nền trắng trong suốt), hoặc bấm <b>“Kho chữ ký”</b> ở góc trên để ký trực tiếp bằng chuột và chỉnh độ đậm
            mực.
          </p>
        )}

        <div className="grid gap-3 md:grid-cols-2">
          {signatureSlots.map((slot) => {
            const id = slot.getValue(contract);
            // A slot naming an image without a picture is an empty slot.
            const image = slotImage(signatures, id);
            const busy = busySlot === slot.key;
            return (
              // The list takes the card's whole width, so an image's name shows whole; "Tải ảnh" sits in the heading's
              // corner.
              <div
                key={slot.key}
                data-testid={`slot-${slot.key}`}
                className="grid grid-cols-[minmax(0,1fr)_auto] gap-2 rounded-lg border border-slate-200 p-3 dark:border-line-dark"
              >
                <div className="flex items-start gap-2">
                  <div className="min-w-0 flex-1">
                    <div className="text-sm font-semibold text-slate-900 dark:text-white">{slot.label}</div>
                    <div className="text-xs text-slate-500 dark:text-slate-400">{slot.hint}</div>
                  </div>
                  {image && (
                    <span className="flex shrink-0 items-center gap-1 rounded-full bg-emerald-100 px-2 py-0.5 text-xs font-medium text-emerald-700 dark:bg-emerald-500/15 dark:text-emerald-300">
                      <CheckCircle2 size={12} /> Đã gắn
                    </span>
                  )}
                </div>
                <Checkerboard className="col-span-2 flex h-24 items-center justify-center overflow-hidden rounded-md">
                  {image ? (
                    <img src={pictureOf(image)} alt={image.name} className="max-h-full max-w-full object-contain" />
                  ) : (
                    <span className="text-xs italic text-slate-500">Chưa chọn ảnh</span>
                  )}
                </Checkerboard>
                <div className="contents">
                  <select
                    aria-label={slot.label}
                    value={image ? image.id : ""}
                    onChange={(e) => onChange(assignSlot(slot.key, e.target.value || undefined))}
                    className={`${inputClass} col-span-2`}
                  >
                    <option value="">-- Không gắn --</option>
                    {offered.map((s) => (
                      <option key={s.id} value={s.id}>
                        {s.name} ({signatureWidthMm(s.widthMm)}mm)
                      </option>
                    ))}
                  </select>
                  <button
                    type="button"
                    title="Tải ảnh chữ ký / con dấu từ máy tính và tự động tách nền trắng"
                    disabled={busy}
                    aria-busy={busy}
                    onClick={() => void upload(slot)}
                    className="col-start-2 row-start-1 flex items-center gap-1 self-start rounded-md border border-slate-300 px-2.5 py-1.5 text-sm hover:bg-slate-100 disabled:opacity-60 dark:border-line-dark dark:hover:bg-hover-dark"
                  >
                    {busy ? <Loader2 size={14} className="animate-spin" /> : <Upload size={14} />}
                    Tải ảnh
                  </button>
                </div>
              </div>
            );
          })}
        </div>
      </div>

      <footer className="flex flex-wrap items-center gap-3 border-t border-slate-200 px-5 py-3 dark:border-line-dark">
        <label className="flex min-w-0 flex-1 items-start gap-2 text-sm text-slate-700 dark:text-slate-300">
          <input type="checkbox" checked={remember} onChange={(e) => setRemember(e.target.checked)} className="mt-0.5 h-4 w-4 shrink-0 accent-blue-600" />
          Đồng thời ghi nhớ chữ ký &amp; con dấu này vào Danh bạ Bên A / Bên B cho các hợp đồng tạo mới lần sau
        </label>
        <button type="button" onClick={apply} className="rounded-lg bg-blue-600 px-4 py-2 text-sm font-semibold text-white hover:bg-blue-700">
          Áp dụng &amp; Đóng
        </button>
      </footer>
    </ModalFrame>
  );
}
