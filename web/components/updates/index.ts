// The web side of application updates: one state for the whole interface
// (`UpdateProvider`, read with `useAppUpdate`), the pill at the bottom right,
// the idle restart countdown and the settings card.
export { UpdateProvider } from "./UpdateProvider";
export { useAppUpdate } from "./useAppUpdate";
export { UpdateBanner } from "./UpdateBanner";
export { UpdateRestartCountdown } from "./UpdateRestartCountdown";
export { DmgInstallInstructionsDialog } from "./DmgInstallInstructionsDialog";
export { ApplicationUpdatesCard } from "./ApplicationUpdatesCard";
export type { AppUpdate, UpdateState, UpdateStatus } from "./updateState";
