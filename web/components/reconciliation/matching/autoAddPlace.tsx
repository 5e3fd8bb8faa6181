export { AutoAddDialog, type AutoAddDialogProps } from "../auto-add/AutoAddDialog";
