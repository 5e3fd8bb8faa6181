// The documents browser: the recent documents of a record kind, to look
// through or to pick one to attach again.

export { DocumentsBrowserButton } from "./DocumentsBrowserButton";
