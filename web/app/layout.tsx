import type { Metadata } from "next";
import type { ReactNode } from "react";
import { DiagnosticsRunner } from "./diagnostics-runner";
import "./globals.css";

export const metadata: Metadata = {
  title: "VELK App",
};

export default function RootLayout({ children }: { children: ReactNode }) {
  return (
    <html lang="en" suppressHydrationWarning>
      <body className="min-h-full bg-white text-neutral-900 antialiased dark:bg-neutral-950 dark:text-neutral-100">
        <DiagnosticsRunner />
        {children}
      </body>
    </html>
  );
}
