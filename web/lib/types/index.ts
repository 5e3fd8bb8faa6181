// Every record type that travels between the interface and the server or the
// native side, one definition each, in the files beside this one.

export type * from "./wire";
export type * from "./document";
export type * from "./documentConfig";
export type * from "./pageConfig";
export type * from "./bankRecord";
export type * from "./bankPayment";
export type * from "./bankReceipt";
export type * from "./bankDailyDeposit";
export type * from "./user";
export type * from "./appConfig";
export type * from "./appSetting";
export type * from "./update";
export type * from "./notification";
export type * from "./shortcut";
export type * from "./statement";
export type * from "./reconciliation";
export type * from "./autoAdd";
export type * from "./audit";
export type * from "./tablePreferences";
export type * from "./fieldMemory";
export type * from "./mobileUpload";
export type * from "./tally";
export type * from "./tallyMatch";
export type * from "./reminder";
export type * from "./backup";
