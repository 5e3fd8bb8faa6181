"use client";

import { useRouter } from "next/navigation";
import { useEffect } from "react";
import { FullWindowSpinner } from "./FullWindowSpinner";

/** Replaces the current history entry with another route. */
export function Redirect({ to }: { to: string }) {
  const router = useRouter();
  useEffect(() => router.replace(to), [router, to]);
  return <FullWindowSpinner />;
}
