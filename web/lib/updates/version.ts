// Release versions as the updater compares them: MAJOR.MINOR.PATCH with an
// optional leading "v", pre-release tag ("-rc.1") and build tag ("+42", ignored).

export interface ReleaseVersion {
  /** The three numbers as digit runs without leading zeros, so that any length compares exactly. */
  core: [string, string, string];
  preRelease: string | null;
}

const VERSION_PATTERN = /^v?(\d+)\.(\d+)\.(\d+)(?:-([0-9A-Za-z.-]+))?(?:\+[0-9A-Za-z.-]+)?$/;

const withoutLeadingZeros = (digits: string) => digits.replace(/^0+(?=\d)/, "");

/** The version in `text` (trimmed), or null when it does not read as one. */
export function parseVersion(text: string): ReleaseVersion | null {
  const match = VERSION_PATTERN.exec(text.trim());
  if (!match) return null;
  return {
    core: [withoutLeadingZeros(match[1]), withoutLeadingZeros(match[2]), withoutLeadingZeros(match[3])],
    preRelease: match[4] ?? null,
  };
}

/** Compares two digit runs without leading zeros as numbers. */
function compareDigits(a: string, b: string): number {
  if (a.length !== b.length) return a.length - b.length;
  return a < b ? -1 : a > b ? 1 : 0;
}

/**
 * Whether `announced` is a later release than `current`: by major, minor and
 * patch as numbers; with all three equal only a release after a pre-release
 * of it is later. Two pre-releases of one version are not ordered, and a text
 * that does not read as a version is never later.
 */
export function isNewerVersion(announced: string, current: string): boolean {
  const a = parseVersion(announced);
  const c = parseVersion(current);
  if (!a || !c) return false;
  for (let part = 0; part < 3; part++) {
    const order = compareDigits(a.core[part], c.core[part]);
    if (order !== 0) return order > 0;
  }
  return a.preRelease === null && c.preRelease !== null;
}
