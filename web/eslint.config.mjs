// Lint rules for the interface: Next.js's own rule sets with the Core Web Vitals
// additions, which bring the React hooks rules and parse TypeScript with
// typescript-eslint's parser. Files are picked up by extension, so new files
// are linted without touching this list.
import nextCoreWebVitals from "eslint-config-next/core-web-vitals";

const config = [
  {
    ignores: ["out/**", ".next/**", "node_modules/**", "cache/**", "next-env.d.ts"],
  },
  ...nextCoreWebVitals,
  {
    linterOptions: {
      // A disable comment that silences nothing is a fault of its own.
      reportUnusedDisableDirectives: "error",
    },
  },
];

export default config;
