import packageJson from "../package.json";

/** The application version, shown as "VELK v<version>". */
export const APP_VERSION: string = packageJson.version;
