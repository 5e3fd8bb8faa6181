import type { ReactNode } from "react";
import { MainFrame } from "@/components/shell/MainFrame";

export default function MainLayout({ children }: { children: ReactNode }) {
  return <MainFrame>{children}</MainFrame>;
}
