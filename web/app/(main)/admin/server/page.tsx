import { ServerConnectionPage } from "@/components/shell/ServerConnectionPage";

export default function ServerConnection() {
  return <ServerConnectionPage />;
}
