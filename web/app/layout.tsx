import { GeistMono } from "geist/font/mono";
import { GeistSans } from "geist/font/sans";
import type { Metadata } from "next";
import type { ReactNode } from "react";
import { AppProviders } from "@/components/shell/AppProviders";
import { PRE_PAINT_DENSITY_SCRIPT } from "@/lib/viewDensity";
import { DiagnosticsRunner } from "./diagnostics-runner";
import "./globals.css";

export const metadata: Metadata = {
  title: "VELK Transactions App",
  description: "Track VELK Transactions in real-time",
};

export default function RootLayout({ children }: { children: ReactNode }) {
  return (
    <html lang="en" className={`${GeistSans.variable} ${GeistMono.variable}`} suppressHydrationWarning>
      <body>
        <script dangerouslySetInnerHTML={{ __html: PRE_PAINT_DENSITY_SCRIPT }} />
        {/* Before the providers: its effect reads the start page's query
            before the first page redirects. */}
        <DiagnosticsRunner />
        <AppProviders>{children}</AppProviders>
      </body>
    </html>
  );
}
