"use client";

// The QR code of a phone upload session. The QR renderer is loaded on first
// use; until it and the session are there, a spinner takes its place.

import { Loader2Icon } from "lucide-react";
import { lazy, Suspense } from "react";
import { generateMobileUploadUrl } from "@/lib/urlRules";

const QRCodeSVG = lazy(() => import("qrcode.react").then((module) => ({ default: module.QRCodeSVG })));

/** The drawn size of a code, in pixels; a narrow tile scales it down. */
export const QR_SIZE = 240;

function Waiting() {
  return (
    <span role="status" aria-label="Preparing QR code" className="flex size-full items-center justify-center">
      <Loader2Icon aria-hidden className="size-6 animate-spin text-muted-foreground" />
    </span>
  );
}

export interface UploadQrCodeProps {
  baseUrl: string;
  /** The session's id; none while it is being made. */
  sessionId?: string;
}

export function UploadQrCode({ baseUrl, sessionId }: UploadQrCodeProps) {
  if (!sessionId || !baseUrl) return <Waiting />;
  const address = generateMobileUploadUrl(baseUrl, sessionId);
  return (
    <span className="flex size-full items-center justify-center" data-upload-address={address}>
      <Suspense fallback={<Waiting />}>
        <QRCodeSVG
          value={address}
          size={QR_SIZE}
          level="H"
          marginSize={0}
          title="QR code for the phone upload page"
          style={{ width: "100%", height: "auto", maxWidth: QR_SIZE }}
        />
      </Suspense>
    </span>
  );
}
