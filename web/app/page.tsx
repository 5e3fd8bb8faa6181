import { Redirect } from "@/components/shell/Redirect";

export default function Home() {
  return <Redirect to="/dashboard" />;
}
