// The stand-in server of the desktop documents test: one administrator
// ("Admin", PIN 1234), the payments with a single document type (so that the
// attach dialog shows one tile), and a line on standard output for every
// document a payment receives, with its stored size:
//
//   socket ws://127.0.0.1:<port>/ws
//   attached <type> <bytes>
//
// Run from test-server/ (for its packages): node --import tsx ../tests/desktop/documents_server.mts
import { readFileSync } from "node:fs";
import { startServer } from "../../test-server/src/index.ts";

const server = await startServer({ port: 0, webExportDir: null });
await server.hooks.createUser({ name: "Admin", pin: "1234", role: "ADMIN" });
server.store.data.documentConfigs = [
  { mainType: "BANK_PAYMENT", documentType: "PAYMENT_VOUCHER", namingFormat: "", isRequired: false, requiredFor: null },
];
console.log(`socket ${server.wsUrl}`);

const reported = new Set<string>();
setInterval(() => {
  for (const payment of server.store.recordsOf("BANK_PAYMENT")) {
    const documents = Array.isArray(payment.documents) ? (payment.documents as { path: string; type: string }[]) : [];
    for (const document of documents) {
      if (reported.has(document.path)) continue;
      reported.add(document.path);
      const file = server.storageDir + "/" + document.path;
      let size = -1;
      try {
        size = readFileSync(file).byteLength;
      } catch {
        // reported as -1: the stored file is missing
      }
      console.log(`attached ${document.type} ${size}`);
    }
  }
}, 200);

const stop = () => void server.close().then(() => process.exit(0));
process.on("SIGTERM", stop);
process.on("SIGINT", stop);
