// Page titles and the sidebar's navigation items.
import { Building2, FilePen, House, Scale, Settings, Stamp, type LucideIcon } from "lucide-react";
import type { ActiveSection } from "../store/state";

export const sectionTitles: Record<ActiveSection, string> = {
  dashboard: "Tổng quan & Hồ sơ",
  editor: "Soạn thảo bộ hồ sơ",
  parties: "Danh bạ Bên A & Bên B",
  templates: "Căn cứ & Thư viện mẫu",
  signatures: "Kho chữ ký & Con dấu",
  settings: "Cài đặt thể thức văn bản",
};

export interface NavItem {
  id: ActiveSection;
  label: string;
  icon: LucideIcon;
  badge?: string;
}

export interface NavGroup {
  heading: string;
  items: NavItem[];
}

export const workNavItems: NavItem[] = [
  { id: "dashboard", label: "Tổng quan & Hồ sơ", icon: House },
  { id: "editor", label: "Soạn thảo bộ hồ sơ", icon: FilePen, badge: "8 mẫu" },
];

export const sharedSetupNavItems: NavItem[] = [
  { id: "parties", label: "Danh bạ Bên A & B", icon: Building2 },
  { id: "templates", label: "Căn cứ & Thư viện mẫu", icon: Scale },
  { id: "signatures", label: "Kho chữ ký & Con dấu", icon: Stamp },
  { id: "settings", label: "Cài đặt thể thức", icon: Settings },
];

export const navGroups: NavGroup[] = [
  { heading: "Làm việc", items: workNavItems },
  { heading: "Thiết lập dùng chung", items: sharedSetupNavItems },
];
