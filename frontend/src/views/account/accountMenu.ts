// The account menu's entries and what "Check for updates" and "Show downloads folder" say.
import type { AccountRecord } from "../../types";
import { isNewerVersion } from "../layout/versions";

export type MenuAction = "upgrade" | "redeem" | "invite" | "library" | "settings" | "feedback" | "check-updates" | "show-folder";

export interface MenuEntry {
  action: MenuAction;
  label: string;
}

export function accountMenuEntries(planActive: boolean): MenuEntry[] {
  return [
    { action: "upgrade", label: planActive ? "Plans & renewal" : "Upgrade" },
    { action: "redeem", label: "Redeem a code…" },
    { action: "invite", label: "Invite friends…" },
    { action: "library", label: "Library & storage…" },
    { action: "settings", label: "Settings & shortcuts…" },
    { action: "feedback", label: "Send feedback…" },
    { action: "check-updates", label: "Check for updates" },
    { action: "show-folder", label: "Show downloads folder" },
  ];
}

export const unlimitedText = "Unlimited downloads";
export const folderNotOpenedText = "The downloads folder could not be opened.";

export interface UpdateChoice {
  // The address to open, or null when there is nothing newer (or nowhere to get it).
  open: string | null;
  text: string;
}

export function updateChoice(app: AccountRecord["app"], version: string): UpdateChoice {
  const latest = app.latest.trim();
  if (!isNewerVersion(latest, version)) return { open: null, text: `You have the latest version (${version}).` };
  if (app.updateUrl.trim() === "") return { open: null, text: `Velmoranth ${latest} is out.` };
  return { open: app.updateUrl, text: `Velmoranth ${latest} is out — the download opens in your browser.` };
}

// When the browser could not be started the user still learns where the download is.
export function updateNotOpenedText(latest: string, url: string): string {
  return `Velmoranth ${latest.trim()} is out. Get it from ${url}`;
}
