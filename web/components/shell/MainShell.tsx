import type { ReactNode } from "react";
import { DocumentPreviewHost } from "@/components/documents/preview";
import { ActivityPanel } from "./activity/ActivityPanel";
import { MainFrame } from "./MainFrame";
import { Navbar } from "./Navbar";
import { NotificationsInbox } from "./notifications/NotificationsInbox";
import { GatedPage } from "./RedirectProvider";
import { ShortcutsProvider } from "./ShortcutsProvider";
import { Sidebar } from "./Sidebar";
import { YearProvider } from "./YearProvider";

/**
 * The signed-in frame around a page: the working year, the navigation bar,
 * the sidebar and the shortcuts, drawn once the session gate lets the page be.
 */
export function MainShell({ children }: { children: ReactNode }) {
  return (
    <GatedPage>
      <YearProvider>
        <MainFrame
          navbar={<Navbar notifications={<NotificationsInbox />} activity={<ActivityPanel />} />}
          sidebar={<Sidebar />}
          shortcuts={<ShortcutsProvider />}
        >
          {children}
        </MainFrame>
        <DocumentPreviewHost />
      </YearProvider>
    </GatedPage>
  );
}
