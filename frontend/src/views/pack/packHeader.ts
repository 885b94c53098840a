// What the pack page's header says about a pack: its line, counts, badges and the genre to follow.
import { packIsUpdated } from "../../api/records";
import type { Follow, Pack } from "../../types";

export function firstGenre(pack: Pack): string {
  return pack.genre.split(",")[0]?.trim() ?? "";
}

export function packLine(pack: Pack): string {
  const genre = firstGenre(pack);
  return genre === "" ? "Pack" : `Pack · ${pack.genre.trim()}`;
}

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

export function soundCounts(pack: Pack): string {
  const parts = [plural(pack.sampleCount, "sound", "sounds")];
  if (pack.loopCount > 0) parts.push(plural(pack.loopCount, "loop", "loops"));
  if (pack.oneShotCount > 0) parts.push(plural(pack.oneShotCount, "one-shot", "one-shots"));
  return parts.join(" · ");
}

export type PackBadge = "Free" | "Early access" | "Updated";

export function packBadges(pack: Pack, now: number): PackBadge[] {
  const badges: PackBadge[] = [];
  if (pack.access === "free") badges.push("Free");
  if (pack.earlyUntil > now) badges.push("Early access");
  if (packIsUpdated(pack, now)) badges.push("Updated");
  return badges;
}

export const packFollow = (pack: Pack): Follow => ({ kind: "pack", value: String(pack.id) });
export const genreFollow = (genre: string): Follow => ({ kind: "genre", value: genre });

const same = (a: Follow, b: Follow) => a.kind === b.kind && a.value === b.value;

export function isFollowed(follows: readonly Follow[], follow: Follow): boolean {
  return follows.some((f) => same(f, follow));
}

export function withFollow(follows: readonly Follow[], follow: Follow, on: boolean): Follow[] {
  const others = follows.filter((f) => !same(f, follow));
  return on ? [...others, follow] : others;
}
