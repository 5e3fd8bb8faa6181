export { PageSettingsDialog } from "./PageSettingsDialog";
