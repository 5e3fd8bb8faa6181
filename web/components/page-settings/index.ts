export { PageSettingsDialog, type PageSettingsDialogProps } from "./PageSettingsDialog";
export { formatNamingPreview } from "./pageSettingsRules";
