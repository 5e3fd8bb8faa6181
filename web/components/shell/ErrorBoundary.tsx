"use client";

import { Component, type ErrorInfo, type ReactNode } from "react";
import { logger } from "@/lib/logger";
import { ErrorDisplay } from "./ErrorDisplay";

interface ErrorBoundaryProps {
  title?: string;
  context?: string;
  children: ReactNode;
}

interface ErrorBoundaryState {
  failure: Error | null;
}

function asError(value: unknown): Error {
  return value instanceof Error ? value : new Error(String(value));
}

/** Catches rendering failures of its children and shows them with a retry. */
export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  state: ErrorBoundaryState = { failure: null };

  static getDerivedStateFromError(error: unknown): ErrorBoundaryState {
    return { failure: asError(error) };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    logger.error("[ErrorBoundary]", asError(error), info.componentStack ?? "");
  }

  private readonly retry = () => this.setState({ failure: null });

  render(): ReactNode {
    const { failure } = this.state;
    if (!failure) return this.props.children;
    return (
      <ErrorDisplay
        className="min-h-[400px]"
        title={this.props.title || "Something went wrong"}
        message={failure.message || "An unexpected error occurred"}
        context={this.props.context || failure.name}
        onRetry={this.retry}
      />
    );
  }
}
