// The export and print dialogs, opened from the preview pane.
export { ExportBundleDialog, type ExportBundleDialogProps } from "./ExportBundleDialog";
export { PrintDialog, type PrintDialogProps } from "./PrintDialog";
