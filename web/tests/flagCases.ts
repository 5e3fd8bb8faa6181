// Stored values of the accounting-package flags, as old rows and other writers
// leave them, for the tests of every part that reads a flag.

/** Stored flag values and whether they read as set. */
export const FLAG_CASES: readonly [unknown, boolean][] = [
  ["Yes", true],
  ["yes", true],
  [" Yes ", true],
  ["YES", true],
  ["y", true],
  ["Y", true],
  ["1", true],
  [" 1", true],
  ["TRUE", true],
  ["true", true],
  ["OK", true],
  ["ok", true],
  [true, true],
  ["No", false],
  ["n", false],
  ["N", false],
  ["0", false],
  ["false", false],
  ["", false],
  ["  ", false],
  [null, false],
  [undefined, false],
  [false, false],
  // Flags are stored as texts: a number is not read as one.
  [1, false],
  [0, false],
  ["YES please", false],
  ["11", false],
];
