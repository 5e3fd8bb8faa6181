// The web side of application updates: one state for the whole interface
// (`UpdateProvider`, read with `useAppUpdate`), the pill at the bottom right,
// the idle restart countdown and the settings card.
export { UpdateProvider } from "./UpdateProvider";
export { UpdateBanner } from "./UpdateBanner";
export { UpdateRestartCountdown } from "./UpdateRestartCountdown";
export { ApplicationUpdatesCard } from "./ApplicationUpdatesCard";
