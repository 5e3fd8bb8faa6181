import { MasterDataPage } from "@/components/admin/master-data/MasterDataPage";

export default function MasterData() {
  return <MasterDataPage />;
}
