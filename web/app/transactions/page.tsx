import { Redirect } from "@/components/shell/Redirect";

export default function Transactions() {
  return <Redirect to="/" />;
}
