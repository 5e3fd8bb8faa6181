// The stand-in server of the desktop thumbnail test: one administrator
// ("Admin", PIN 1234) and one bank payment of this year whose document is
// the picture named on the command line.
//
//   socket ws://127.0.0.1:<port>/ws
//
// Run from test-server/ (for its packages): node --import tsx ../tests/desktop/thumbnail_server.mts <picture.png>
import { readFileSync } from "node:fs";
import { startServer, TestClient } from "../../test-server/src/index.ts";

const picture = readFileSync(process.argv[2] ?? "");
const server = await startServer({ port: 0, webExportDir: null });
await server.hooks.createUser({ name: "Admin", pin: "1234", role: "ADMIN" });
server.store.data.documentConfigs = [
  { mainType: "BANK_PAYMENT", documentType: "PAYMENT_VOUCHER", namingFormat: "", isRequired: false, requiredFor: null },
];

const client = await TestClient.connectAuthed(server.wsUrl);
await client.call("login", { pin: "1234" });
const path = (await client.call("upload_file", { fileName: "red.png", fileData: Array.from(picture) })) as string;
await client.call("create_bank_payment", {
  request: { year: new Date().getFullYear(), pvNo: "7", amount: 10, documents: [{ path, type: "PAYMENT_VOUCHER" }] },
});
client.close();
console.log(`socket ${server.wsUrl}`);

const stop = () => void server.close().then(() => process.exit(0));
process.on("SIGTERM", stop);
process.on("SIGINT", stop);
