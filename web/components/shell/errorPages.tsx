"use client";

import { useEffect } from "react";
import { logger } from "@/lib/logger";
import { ErrorDisplay } from "./ErrorDisplay";

export interface RouteFailure extends Error {
  digest?: string;
}

export function failureContext(prefix: string, error: RouteFailure): string {
  return `${prefix}: ${error.name}${error.digest ? ` (digest: ${error.digest})` : ""}`;
}

/** The page-level error page: a route failed outside the main layout's boundary. */
export function PageError({ error, reset }: { error: RouteFailure; reset: () => void }) {
  useEffect(() => logger.error("[app/error]", error), [error]);
  return (
    <ErrorDisplay
      className="min-h-screen"
      title="Page Error"
      message={error.message || "An unexpected error occurred while rendering this page."}
      context={failureContext("Error", error)}
      onRetry={reset}
    />
  );
}

/** The last-resort page: the root layout itself failed. */
export function CriticalError({ error, reset }: { error: RouteFailure; reset: () => void }) {
  useEffect(() => logger.error("[global-error]", error), [error]);
  return (
    <ErrorDisplay
      className="min-h-screen"
      title="Application Error"
      message={error.message || "A critical error occurred. Please reload the application."}
      context={failureContext("Critical Error", error)}
      onRetry={reset}
    />
  );
}
