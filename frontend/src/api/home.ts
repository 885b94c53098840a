// The home page's sections as the server lists them, reduced to what the page can show.
import type { HomeSection } from "../types";
import { flag, httpsOnly, isObject, listOf, numOrNone, text } from "./fields";
import { buildPack } from "./records";

const FIXED_IDS = ["featured", "new", "popular", "western", "indian"];
const NUMBERED_ID = /^(custom|banner)-[0-9]+$/;
const BANNER_IMAGE = /^\/v1\/home\/banners\/[0-9]+\/image$/;

function bannerImage(value: unknown, base: string): string | null {
  if (typeof value !== "string") return null;
  // A section built before (from the page cache) already holds the whole address.
  const path = base !== "" && value.startsWith(`${base}/`) ? value.slice(base.length) : value;
  return BANNER_IMAGE.test(path) ? base + path : null;
}

function buildSection(raw: unknown, base: string): HomeSection | null {
  if (!isObject(raw) || typeof raw.id !== "string") return null;
  const id = raw.id;
  const fixed = FIXED_IDS.includes(id);
  if (!fixed && !NUMBERED_ID.test(id)) return null;
  const kind = raw.kind === "banner" ? "banner" : "packs";
  const packs = listOf(raw.packs, buildPack);
  if (kind === "packs" && packs.length === 0) return null;
  const section: HomeSection = {
    id,
    kind,
    title: text(raw.title),
    subtitle: text(raw.subtitle),
    packs,
    linkPack: numOrNone(raw.linkPack),
  };
  if (fixed) section.hasMore = flag(raw.hasMore);
  const image = bannerImage(raw.image, base);
  if (image !== null) section.image = image;
  const linkUrl = httpsOnly(raw.linkUrl);
  if (linkUrl !== "") section.linkUrl = linkUrl;
  return section;
}

// Takes the server's answer {"sections": [...]} or a list of sections (the cached form).
export function buildHomeSections(raw: unknown, base: string): HomeSection[] {
  const list = isObject(raw) ? raw.sections : raw;
  return listOf(list, (entry) => buildSection(entry, base));
}
