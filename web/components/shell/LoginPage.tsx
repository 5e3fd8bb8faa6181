"use client";

import { AppVersionFooter } from "./AppVersionFooter";
import { AdminSetupCard, ServerAddressCard, SignInCard, WaitingView } from "./loginParts";
import { useLoginForms, useLoginStartup } from "./useLoginPage";

export { pinInput } from "./loginParts";

export function LoginPage() {
  const startup = useLoginStartup();
  const forms = useLoginForms(startup);
  const { initializing, waitingNative, waitingAddress, view, address, setAddress, disconnectedAtRequest } = startup;

  let content;
  if (initializing || waitingNative || view === "waiting") {
    content = <WaitingView waitingNative={waitingNative} address={waitingAddress} />;
  } else if (view === "server") {
    content = (
      <ServerAddressCard
        address={address}
        onChange={setAddress}
        disconnectedAtRequest={disconnectedAtRequest}
        connecting={forms.connecting}
        onConnect={() => void forms.connectToAddress()}
        onCancel={forms.cancelConnect}
      />
    );
  } else if (view === "setup") {
    content = <AdminSetupCard forms={forms} />;
  } else {
    content = <SignInCard forms={forms} />;
  }

  return (
    <main className="flex min-h-app-screen items-center justify-center p-6 pb-12">
      {content}
      <AppVersionFooter />
    </main>
  );
}
