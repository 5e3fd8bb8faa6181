"use client";

// The page a phone opens from the QR code: it takes a photo (or picks a file)
// and sends it into the upload session named in its address.

import { AlertTriangleIcon, CameraIcon, CheckCircle2Icon, FolderOpenIcon, Loader2Icon, ShieldCheckIcon } from "lucide-react";
import { useRef, type ChangeEvent } from "react";
import { Button } from "@/components/ui/button";
import { underscoresToSpaces } from "@/lib/formatUtils";
import { useMobileUploadSession } from "./useMobileUploadSession";

function ErrorScreen({ error }: { error: string }) {
  return (
    <section role="alert" className="flex flex-col items-center gap-3 text-center">
      <AlertTriangleIcon aria-hidden className="size-12 text-destructive" />
      <h1 className="text-xl font-semibold">Upload Failed</h1>
      <p className="text-sm">{error}</p>
      <p className="text-sm text-muted-foreground">Please request a new QR code from your computer.</p>
    </section>
  );
}

function CompleteScreen() {
  return (
    <section className="flex flex-col items-center gap-3 text-center">
      <CheckCircle2Icon aria-hidden className="size-12 text-green-600" />
      <h1 className="text-xl font-semibold">Upload Complete!</h1>
      <p className="text-sm">Your photo has been sent to the computer.</p>
      <p className="text-sm text-muted-foreground">You can close this tab now.</p>
    </section>
  );
}

interface UploadScreenProps {
  subType: string;
  uploading: boolean;
  onFile: (file: File) => void;
}

function UploadScreen({ subType, uploading, onFile }: UploadScreenProps) {
  const camera = useRef<HTMLInputElement>(null);
  const files = useRef<HTMLInputElement>(null);
  const chosen = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    // Cleared, so that choosing the same file again after a failure is seen.
    event.target.value = "";
    if (file) onFile(file);
  };
  return (
    <section className="flex w-full flex-col items-center gap-5 text-center">
      <h1 className="text-lg font-bold tracking-wide">VELK MOBILE UPLOAD</h1>
      <p className="text-sm">
        Uploading <strong>{underscoresToSpaces(subType)}</strong>
      </p>
      <CameraIcon aria-hidden className="size-14 text-primary" />
      <input
        ref={camera}
        type="file"
        accept="image/*"
        capture="environment"
        hidden
        onChange={chosen}
        data-testid="camera-input"
      />
      <input ref={files} type="file" accept="image/*,application/pdf" hidden onChange={chosen} data-testid="files-input" />
      <Button size="lg" className="h-14 w-full text-base" disabled={uploading} onClick={() => camera.current?.click()}>
        {uploading ? <Loader2Icon aria-hidden className="animate-spin" /> : <CameraIcon aria-hidden />}
        {uploading ? "UPLOADING..." : "TAKE PHOTO"}
      </Button>
      <span className="text-xs text-muted-foreground">OR</span>
      <Button
        size="lg"
        variant="outline"
        className="h-14 w-full text-base"
        disabled={uploading}
        onClick={() => files.current?.click()}
      >
        <FolderOpenIcon aria-hidden />
        CHOOSE FROM FILES
      </Button>
      <div className="flex gap-2 rounded-md bg-muted/60 p-3 text-left text-xs">
        <ShieldCheckIcon aria-hidden className="size-4 shrink-0" />
        <div>
          <p className="font-semibold">Security Notice</p>
          <p className="text-muted-foreground">
            This upload link is temporary and will expire soon. Only upload the requested document.
          </p>
        </div>
      </div>
    </section>
  );
}

export function MobileUploadPage() {
  const { session, loading, error, uploading, upload } = useMobileUploadSession();
  let screen = null;
  if (loading) screen = null;
  else if (error) screen = <ErrorScreen error={error} />;
  else if (session?.status === "UPLOADED") screen = <CompleteScreen />;
  else if (session) {
    screen = <UploadScreen subType={session.subType ?? ""} uploading={uploading} onFile={(file) => void upload(file)} />;
  }
  return <main className="mx-auto flex min-h-dvh w-full max-w-md flex-col items-center justify-center p-6">{screen}</main>;
}
