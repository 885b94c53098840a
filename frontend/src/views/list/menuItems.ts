// The ⋮ menu's entries for one sound.
import type { Collection } from "../../types";

export type MenuAction = "download" | "reveal" | "like" | "collection-add" | "collection-remove" | "keys" | "kit" | "edit" | "report";

export interface MenuItem {
  action: MenuAction;
  label: string;
  collectionId?: string;
  disabled?: boolean;
}

export interface MenuInput {
  soundId: string;
  downloaded: boolean;
  downloading: boolean;
  liked: boolean;
  collections: readonly Collection[];
  // The collection on screen, when the list is one.
  currentCollection: string | null;
}

export function menuItems(input: MenuInput): MenuItem[] {
  const items: MenuItem[] = [];
  if (input.downloaded) items.push({ action: "reveal", label: "Show file" });
  else items.push({ action: "download", label: input.downloading ? "Downloading…" : "Download", disabled: input.downloading });
  items.push({ action: "like", label: input.liked ? "Unlike" : "Like" });
  for (const c of input.collections) {
    const holds = c.samples.some((s) => s.id === input.soundId);
    if (c.id === input.currentCollection && holds) items.push({ action: "collection-remove", label: `Remove from ${c.name}`, collectionId: c.id });
    else if (!holds) items.push({ action: "collection-add", label: `Add to ${c.name}`, collectionId: c.id });
  }
  items.push({ action: "keys", label: "Play on the keys" });
  items.push({ action: "kit", label: "Add to the kit" });
  items.push({ action: "edit", label: "Edit" });
  items.push({ action: "report", label: "Report" });
  return items;
}
