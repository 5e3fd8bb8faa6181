import "@testing-library/jest-dom/vitest";
import { cleanup, configure } from "@testing-library/react";
import { afterEach } from "vitest";

// findBy* and waitFor wait for what the page shows; on a busy machine a page
// may take some seconds to show it.
configure({ asyncUtilTimeout: 10_000 });

afterEach(() => {
  cleanup();
});
