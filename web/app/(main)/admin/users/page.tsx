import { UserManagementClient } from "@/components/admin/users/UserManagementClient";

export default function UsersPage() {
  return (
    <div className="flex flex-col gap-4 p-6">
      <h1 className="text-2xl font-semibold">User & Permission Management</h1>
      <UserManagementClient />
    </div>
  );
}
