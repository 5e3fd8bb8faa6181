import { MobileUploadPage } from "@/components/documents/mobile/MobileUploadPage";

export const metadata = { title: "VELK Mobile Upload" };

export default function MobileUpload() {
  return <MobileUploadPage />;
}
