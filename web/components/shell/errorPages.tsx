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

interface ErrorPageKind {
  tag: string;
  title: string;
  fallback: string;
  contextPrefix: string;
}

const PAGE_ERROR: ErrorPageKind = {
  tag: "[app/error]",
  title: "Page Error",
  fallback: "An unexpected error occurred while rendering this page.",
  contextPrefix: "Error",
};

const CRITICAL_ERROR: ErrorPageKind = {
  tag: "[global-error]",
  title: "Application Error",
  fallback: "A critical error occurred. Please reload the application.",
  contextPrefix: "Critical Error",
};

function ErrorPage({ kind, error, reset }: { kind: ErrorPageKind; error: RouteFailure; reset: () => void }) {
  useEffect(() => logger.error(kind.tag, error), [kind, error]);
  return (
    <ErrorDisplay
      className="min-h-app-screen"
      title={kind.title}
      message={error.message || kind.fallback}
      context={failureContext(kind.contextPrefix, error)}
      onRetry={reset}
    />
  );
}

/** The page-level error page: a route failed outside the main layout's boundary. */
export function PageError(props: { error: RouteFailure; reset: () => void }) {
  return <ErrorPage kind={PAGE_ERROR} {...props} />;
}

/** The last-resort page: the root layout itself failed. */
export function CriticalError(props: { error: RouteFailure; reset: () => void }) {
  return <ErrorPage kind={CRITICAL_ERROR} {...props} />;
}
