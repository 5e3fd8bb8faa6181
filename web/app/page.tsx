"use client";

import { useEffect, useState } from "react";
import { invoke, isBridgeAvailable } from "@/lib/bridge";

export default function Home() {
  const [status, setStatus] = useState("Starting…");

  useEffect(() => {
    if (!isBridgeAvailable()) {
      setStatus("Running outside the VELK App window.");
      return;
    }
    invoke("get_app_config")
      .then(() => setStatus("Connected to the native program."))
      .catch((error: unknown) => setStatus(String(error)));
  }, []);

  return (
    <main className="flex min-h-screen flex-col items-center justify-center gap-2 p-8">
      <h1 className="text-2xl font-semibold">VELK App</h1>
      <p className="text-sm text-neutral-500" data-testid="bridge-status">
        {status}
      </p>
    </main>
  );
}
