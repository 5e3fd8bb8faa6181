import type { ReactNode } from "react";
import { MainFrame } from "@/components/shell/MainFrame";
import { Navbar } from "@/components/shell/Navbar";
import { ShortcutsProvider } from "@/components/shell/ShortcutsProvider";
import { Sidebar } from "@/components/shell/Sidebar";
import { YearProvider } from "@/components/shell/YearProvider";

export default function MainLayout({ children }: { children: ReactNode }) {
  return (
    <YearProvider>
      <MainFrame navbar={<Navbar />} sidebar={<Sidebar />} shortcuts={<ShortcutsProvider />}>
        {children}
      </MainFrame>
    </YearProvider>
  );
}
