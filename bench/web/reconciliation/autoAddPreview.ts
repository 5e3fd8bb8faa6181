// Benchmark of the stand-in server's auto add preview for a year of payments:
// the time `preview_auto_add` takes to sort a year's debit lines into those
// to add, those kept out and those already matched, over the command layer
// of a signed-in client on loopback. No browser.
//
//   bench/run auto-add [runs] [lines] [payments]   (default 5 runs, 3000 lines, 10000 payments)

import { randomUUID } from "node:crypto";
import { TestClient, startServer } from "../../../test-server/src/index.ts";
import { runBenchmark } from "../payments/pageRig.ts";
import { payments, summary } from "../payments/seed.ts";

const RUNS = Number(process.argv[2] ?? 5);
const LINES = Number(process.argv[3] ?? 3000);
const PAYMENTS = Number(process.argv[4] ?? 10_000);
const YEAR = new Date().getFullYear();
const USER = { name: "Bench Admin", pin: "8642", role: "ADMIN" as const };

/** `count` debit lines over the year: a cheque on every fourth, transfers otherwise; none has an entry. */
function debitLines(count: number) {
  return Array.from({ length: count }, (_, index) => {
    const date = new Date(Date.UTC(YEAR, 0, 1 + Math.floor((index * 365) / count))).toISOString();
    const cheque = index % 4 === 0;
    return {
      id: randomUUID(),
      date,
      valueDate: date,
      txnType: "Debit" as const,
      description: cheque ? `CHQ PAID ${900_000 + index} VENDOR ${index}` : `TT OUT REF${index} VENDOR ${index}`,
      chequeNo: cheque ? String(900_000 + index) : null,
      debit: 7.77 + index,
    };
  });
}

async function main(): Promise<void> {
  const server = await startServer({ port: 0, webExportDir: null });
  try {
    await server.hooks.createUser(USER);
    server.store.data.records.BANK_PAYMENT = payments(PAYMENTS, YEAR);
    server.hooks.seedStatements({ lines: debitLines(LINES) });
    const client = await TestClient.connectAuthed(server.wsUrl);
    await client.call("login", { pin: USER.pin });
    const times: number[] = [];
    // One unmeasured round warms the server.
    for (let run = 0; run <= RUNS; run++) {
      const start = performance.now();
      await client.call("preview_auto_add", { entityType: "BANK_PAYMENT", year: YEAR });
      if (run > 0) times.push(performance.now() - start);
    }
    client.close();
    console.log(`stand-in server, ${LINES} debit lines and ${PAYMENTS} payments of ${YEAR}, on loopback:`);
    console.log(summary("auto add: preview_auto_add", times));
  } finally {
    await server.close();
  }
}

runBenchmark(main);
