// The page of the section "editor": the step column (step buttons, "Lưu mẫu", the active step screen) beside the
// live preview of the active contract. Every change a step screen makes goes to the store through one route.
import { memo, useCallback, useEffect, useMemo, useRef, useState, type ComponentType } from "react";
import { BookmarkPlus, FileText, Plus } from "lucide-react";
import { validateContract, type IssueFigures, type ValidationIssue } from "../../calc";
import { contractTotalsOf } from "../../documents";
import { quoteTotalsOf } from "../../documents/memo";
import type { Contract } from "../../model";
import { useActions, useStore } from "../../store/react";
import type { OpenTab } from "../../store/state";
import { editorSteps, findEditorStep } from "./editorSteps";
import { actionBeyondExactText, amountBeyondExactText, keepFiguresExact, signatureDisplaySwitch, templatePrompt } from "./editorLogic";
import { showIssueField } from "./issueField";
import { pillClass, toolButtonClass } from "./looks";
import { ScreenBoundary } from "../../components/ScreenBoundary";
import { SignatureAssignDialog } from "./dialogs/SignatureAssignDialog";
import { PendingDialog } from "./PendingDialog";
import { PreviewPane } from "./preview/PreviewPane";
import { useQuietContract } from "./quietContract";
import type { ChangeHandler } from "./stepScreen";

/** Made once: the editor's frame is drawn again on every key. */
const templateIcon = <BookmarkPlus size={14} />;

/** The export and print dialogs the pane opens; they belong to the export screen, so the app hands them in. */
export interface EditorDialogs {
  exportDialog?: ComponentType<{ open: boolean; contract: Contract; onClose: () => void }>;
  printDialog?: ComponentType<{ open: boolean; contract: Contract; activeDoc: string; onClose: () => void }>;
}

export function EditorPage(dialogs: EditorDialogs) {
  const contract = useStore((s) => s.activeContract);
  const tab = useStore((s) => s.activeTab);
  if (!contract || !tab) return <EmptyState />;
  return <ContractEditor contract={contract} tab={tab} {...dialogs} />;
}

function EmptyState() {
  const { createContract } = useActions();
  return (
    <div data-testid="editor-empty" className="flex h-full flex-col items-center justify-center gap-3 p-8 text-center">
      <FileText size={56} strokeWidth={1.25} className="text-slate-300 dark:text-slate-600" />
      <h2 className="text-lg font-semibold text-slate-800 dark:text-slate-100">Chưa mở bộ hồ sơ hợp đồng nào</h2>
      <p className="max-w-md text-sm text-slate-500 dark:text-slate-400">
        Hãy chọn một bộ hợp đồng ở trang Tổng quan hoặc bấm nút dưới đây để tạo nhanh bộ hồ sơ mới.
      </p>
      <button
        type="button"
        onClick={() => createContract("design")}
        className="mt-2 flex items-center gap-2 rounded-lg bg-blue-600 px-4 py-2 text-sm font-semibold text-white hover:bg-blue-700"
      >
        <Plus size={16} />
        Tạo bộ hợp đồng mới
      </button>
    </div>
  );
}

/**
 * The change route of the contract shown now: an updater handed to it later (a field that loses the focus after
 * another tab was chosen) still changes this contract, not the one active by then. A figure that would make an
 * amount too large to compute exactly is refused with a message, in the words of a typed figure or of an action; an
 * action's own notice follows only a change that was stored.
 */
export function useChangeRoute(contractId: string): ChangeHandler {
  const { updateContract, notify } = useActions();
  return useCallback(
    (updater, action) => {
      let stored = false;
      let refused = false;
      const exact = keepFiguresExact(updater, () => (refused = true));
      updateContract(contractId, (contract) => {
        const next = exact(contract);
        stored = !refused;
        return next;
      });
      if (refused) notify(action ? actionBeyondExactText : amountBeyondExactText, "error");
      else if (stored && action?.done) notify(action.done, "success");
    },
    [updateContract, notify, contractId],
  );
}

type DialogFlag = "export" | "print" | "assign";

/** The figures the preview keeps per item list: checking a contract after a key that left them alone costs nothing. */
const keptFigures: IssueFigures = { contract: contractTotalsOf, quote: quoteTotalsOf };

function sameIssues(a: readonly ValidationIssue[], b: readonly ValidationIssue[]): boolean {
  return a.length === b.length && a.every((issue, i) => issue.id === b[i].id && issue.message === b[i].message);
}

/**
 * The issues of the contract, checked again after every change of it. While they stay the same the list is the one
 * handed out before, so the banner is not drawn again for a key that changed nothing in it.
 */
function useContractIssues(contract: Contract): readonly ValidationIssue[] {
  const last = useRef<readonly ValidationIssue[]>([]);
  return useMemo(() => {
    const next = validateContract(contract, keptFigures);
    if (!sameIssues(next, last.current)) last.current = next;
    return last.current;
  }, [contract]);
}

function ContractEditor({
  contract,
  tab,
  exportDialog: ExportDialog,
  printDialog: PrintDialog,
}: { contract: Contract; tab: OpenTab } & EditorDialogs) {
  const actions = useActions();
  const settings = useStore((s) => s.workspace.settings);
  const signatures = useStore((s) => s.workspace.signatures);
  const [dialogs, setDialogs] = useState<Record<DialogFlag, boolean>>({ export: false, print: false, assign: false });
  const onChange = useChangeRoute(contract.id);
  const quietContract = useQuietContract(contract);
  const issues = useContractIssues(contract);
  const step = findEditorStep(tab.activeStep);
  const Screen = step?.screen;
  const contractId = contract.id;

  const open = useCallback((flag: DialogFlag) => setDialogs((d) => ({ ...d, [flag]: true })), []);
  const close = useCallback((flag: DialogFlag) => setDialogs((d) => ({ ...d, [flag]: false })), []);
  const closeExport = useCallback(() => close("export"), [close]);
  const closePrint = useCallback(() => close("print"), [close]);
  const closeAssign = useCallback(() => close("assign"), [close]);

  // A step (or another contract) opens at its top: its body is a scroller of its own, which starts there without
  // making the browser lay the page out first. An issue chosen in the preview then shows its field.
  const stepBody = useRef<HTMLDivElement>(null);
  const [issueJump, setIssueJump] = useState<{ step: string; issueId: string } | null>(null);
  useEffect(() => {
    if (!issueJump || issueJump.step !== tab.activeStep || !stepBody.current) return;
    showIssueField(stepBody.current, issueJump.issueId);
    setIssueJump(null);
  }, [issueJump, tab.activeStep]);
  const selectStep = useCallback((stepId: string) => actions.setTabStep(contractId, stepId), [actions, contractId]);
  const jumpToStep = (stepId: string, issueId?: string) => {
    actions.setTabStep(contractId, stepId);
    if (issueId) setIssueJump({ step: stepId, issueId });
  };

  const saveAsTemplate = async () => {
    const name = await actions.promptDialog(templatePrompt(contract));
    if (name !== null) actions.saveContractAsTemplate(contract, name, contract.subjectName ?? "");
  };

  const toggleSignatures = () => {
    const { updater, openAssign } = signatureDisplaySwitch(contract, signatures);
    onChange(updater);
    if (openAssign) open("assign");
  };

  return (
    <div className="editor-split-root flex h-full min-h-0">
      <section
        data-testid="step-column"
        className="no-print flex w-[clamp(390px,46%,660px)] shrink-0 flex-col border-r border-slate-200 bg-canvas dark:border-line-dark dark:bg-canvas-dark"
      >
        {/* "Lưu mẫu" floats at the right of the first row of step buttons, which flow round it: the rows below have
            the whole width, so the six buttons take two rows on a laptop with the text shown. */}
        <div className="flow-root shrink-0 border-b border-slate-200 bg-white px-3 pt-2 pb-1 dark:border-line-dark dark:bg-panel-dark">
          <button
            type="button"
            title="Lưu hợp đồng này làm mẫu mới trong Thư viện"
            aria-label="Lưu mẫu"
            onClick={() => void saveAsTemplate()}
            className={`float-right ml-2 ${toolButtonClass}`}
          >
            {templateIcon}
            <span className="hidden min-[1280px]:inline">Lưu mẫu</span>
          </button>
          <StepNav activeStep={tab.activeStep} onSelect={selectStep} />
        </div>
        <div key={`${contractId}:${tab.activeStep}`} ref={stepBody} data-testid="step-body" className="min-h-0 flex-1 overflow-y-auto p-4">
          {Screen ? (
            <ScreenBoundary resetKey={`${contractId}:${tab.activeStep}`}>
              <Screen key={contractId} contract={contract} onChange={onChange} />
            </ScreenBoundary>
          ) : (
            step && <h2 className="text-base font-semibold text-slate-800 dark:text-slate-100">{step.label}</h2>
          )}
        </div>
      </section>

      <div className="preview-column-wrap min-w-0 flex-1">
        <PreviewPane
          contract={contract}
          quietContract={quietContract}
          settings={settings}
          signatures={signatures}
          activeDoc={tab.activeDoc}
          issues={issues}
          onSelectDoc={(kind) => actions.setTabDoc(contractId, kind)}
          onToggleSignatures={toggleSignatures}
          onOpenSignatureAssign={() => open("assign")}
          onOpenSignatureLibrary={() => actions.setActiveSection("signatures")}
          onOpenExport={() => open("export")}
          onOpenPrint={() => open("print")}
          onJumpStep={jumpToStep}
        />
      </div>

      {dialogs.export && (
        <ScreenBoundary overlay onLeave={closeExport}>
          {ExportDialog ? (
            <ExportDialog open contract={contract} onClose={closeExport} />
          ) : (
            <PendingDialog title="Xuất Word / PDF" onClose={closeExport} />
          )}
        </ScreenBoundary>
      )}
      {dialogs.print && (
        <ScreenBoundary overlay onLeave={closePrint}>
          {PrintDialog ? (
            <PrintDialog open contract={contract} activeDoc={tab.activeDoc} onClose={closePrint} />
          ) : (
            <PendingDialog title="In" onClose={closePrint} />
          )}
        </ScreenBoundary>
      )}
      {dialogs.assign && (
        <ScreenBoundary overlay onLeave={closeAssign}>
          <SignatureAssignDialog contract={contract} onChange={onChange} onClose={closeAssign} />
        </ScreenBoundary>
      )}
    </div>
  );
}

/** The step buttons; drawn again only when the step changes, not on every edit. */
const StepNav = memo(function StepNav({ activeStep, onSelect }: { activeStep: string; onSelect: (stepId: string) => void }) {
  return (
    <nav aria-label="Các bước soạn thảo">
      {editorSteps.map((s) => {
        const active = s.id === activeStep;
        const Icon = s.icon;
        return (
          <button
            key={s.id}
            type="button"
            data-testid="step-button"
            aria-pressed={active}
            onClick={() => onSelect(s.id)}
            className={`mr-1 mb-1 inline-flex align-top ${pillClass(active)}`}
          >
            <Icon size={14} />
            {s.label}
          </button>
        );
      })}
    </nav>
  );
});
