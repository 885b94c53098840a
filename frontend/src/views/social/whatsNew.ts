// "What's new for you": how a notification reads, how old it is and whether it was seen.
import type { NotificationEntry, UserData } from "../../types";
import { firstGenre } from "../pack/packHeader";

export const whatsNewTitle = "What's new for you";
export const whatsNewEmptyText = "Follow genres and packs (the ☆ Follow buttons) to hear about new packs here.";

const hourMs = 3_600_000;
const dayMs = 24 * hourMs;

export function notificationText(entry: NotificationEntry): string {
  if (entry.reason === "updated") return "New sounds added";
  // The first genre, as on the genre's follow button: the line stays short.
  const genre = firstGenre(entry.pack);
  return `New ${genre === "" ? "pack" : genre}`;
}

// A time a little ahead of this computer's clock reads as just now.
export function ageText(at: number, now: number): string {
  const age = now - at;
  if (age < hourMs) return "just now";
  if (age < dayMs) return `${Math.floor(age / hourMs)} h ago`;
  return `${Math.floor(age / dayMs)} d ago`;
}

export function isUnread(entry: NotificationEntry, seenAt: number): boolean {
  return entry.at > seenAt;
}

export function unreadCount(entries: readonly NotificationEntry[], seenAt: number): number {
  return entries.filter((entry) => isUnread(entry, seenAt)).length;
}

// The seen mark after the list was shown: the newest entry's time, never moving back.
export function seenAfterShowing(entries: readonly NotificationEntry[], seenAt: number): number {
  return entries.reduce((newest, entry) => Math.max(newest, entry.at), seenAt);
}

// The user data once the list was shown (the same record when nothing was newer).
export function withShownSeen(data: UserData, entries: readonly NotificationEntry[]): UserData {
  const seenAt = seenAfterShowing(entries, data.seenAt);
  return seenAt === data.seenAt ? data : { ...data, seenAt };
}
