import { LoginPage } from "@/components/shell/LoginPage";

export default function Login() {
  return <LoginPage />;
}
