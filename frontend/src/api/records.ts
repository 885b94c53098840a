// The catalogue's records, built from the server's objects. Every builder is idempotent on its own
// output, since the stored texts are repaired with the same builders.
import type {
  AccountRecord,
  Announcement,
  DownloadLink,
  FullProduct,
  MidiItem,
  NavItem,
  Pack,
  PlanOffer,
  Product,
  ProductFile,
  Sound,
} from "../types";
import { cut, flag, httpsOnly, isObject, listOf, num, numOrNone, oneOf, text, texts, type Raw } from "./fields";

const SOUND_ID = /^[1-9][0-9]{0,11}$/;
const MIDI_ID = /^m[1-9][0-9]*$/;
const COLOR = /^#[0-9a-fA-F]{6}$/;
const BASE64 = /^[A-Za-z0-9+/]*={0,2}$/;
const THIRTY_DAYS_MS = 2_592_000_000;
const ONE_HOUR_MS = 3_600_000;
const PLATFORMS = ["windows", "mac", "linux"] as const;

// A sound id as the page keeps it: the decimal text of the server's number.
export function soundId(value: unknown): string | null {
  const id = typeof value === "number" ? String(value) : value;
  return typeof id === "string" && SOUND_ID.test(id) ? id : null;
}

function roundedBpm(value: unknown): number | null {
  const bpm = typeof value === "number" && Number.isFinite(value) ? Math.round(value) : 0;
  return bpm > 0 ? bpm : null;
}

function keyOrNone(value: unknown): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}

// A category is a path; the server may send its parts.
function categoryPath(value: unknown): string {
  return Array.isArray(value) ? texts(value).join(" / ") : text(value);
}

// The server's snake_case field, or the record's own name when a built record is rebuilt.
function either(raw: Raw, serverName: string, ownName: string): unknown {
  return raw[serverName] ?? raw[ownName];
}

export function buildPack(raw: unknown): Pack | null {
  if (!isObject(raw) || typeof raw.id !== "number" || !Number.isFinite(raw.id)) return null;
  return {
    id: raw.id,
    name: text(raw.name),
    description: text(raw.description),
    genre: text(raw.genre),
    tags: texts(raw.tags),
    color: typeof raw.color === "string" && COLOR.test(raw.color) ? raw.color : "",
    featured: flag(raw.featured),
    region: oneOf(raw.region, ["western", "indian"] as const, ""),
    sampleCount: num(raw.sampleCount),
    loopCount: num(raw.loopCount),
    oneShotCount: num(raw.oneShotCount),
    categories: texts(raw.categories),
    hasCover: flag(raw.hasCover),
    access: oneOf(raw.access, ["free", "early"] as const, "premium"),
    earlyUntil: num(raw.earlyUntil),
    publishedAt: numOrNone(raw.publishedAt),
    updatedAt: numOrNone(raw.updatedAt),
    totalBytes: num(raw.totalBytes),
    midiCount: num(raw.midiCount),
  };
}

// Updated within the last 30 days, and not merely published then (an update within the first hour
// of a pack's life is its publication).
export function packIsUpdated(pack: Pack, now: number): boolean {
  if (pack.updatedAt === null) return false;
  const age = now - pack.updatedAt;
  if (age < 0 || age > THIRTY_DAYS_MS) return false;
  return pack.publishedAt === null || pack.updatedAt - pack.publishedAt > ONE_HOUR_MS;
}

export function buildSound(raw: unknown): Sound | null {
  if (!isObject(raw)) return null;
  const id = soundId(raw.id);
  if (id === null) return null;
  return {
    id,
    packId: num(raw.packId),
    packName: text(raw.packName),
    name: text(raw.name),
    format: text(raw.format),
    category: categoryPath(raw.category),
    loop: raw.type === "loop" || raw.loop === true,
    bpm: roundedBpm(raw.bpm),
    key: keyOrNone(raw.key),
    duration: num(raw.duration),
    sampleRate: num(raw.sampleRate),
    channels: num(raw.channels),
    size: num(raw.size),
    peaks: text(raw.peaks),
    labels: texts(Array.isArray(raw.labels) ? raw.labels : raw.tags).slice(0, 12),
    folder: cut(text(raw.folder), 300),
    fileName: cut(text(raw.fileName), 255),
  };
}

function midiId(value: unknown): string | null {
  if (typeof value === "number") return Number.isSafeInteger(value) && value > 0 ? `m${value}` : null;
  return typeof value === "string" && MIDI_ID.test(value) && Number.isSafeInteger(Number(value.slice(1)))
    ? value
    : null;
}

export function buildMidiItem(raw: unknown): MidiItem | null {
  if (!isObject(raw)) return null;
  const id = midiId(raw.id);
  if (id === null) return null;
  return {
    id,
    packId: num(raw.packId),
    packName: text(raw.packName),
    name: text(raw.name),
    fileName: cut(text(raw.fileName), 255),
    folder: cut(text(raw.folder), 300),
    size: num(raw.size),
    bpm: roundedBpm(raw.bpm),
    key: keyOrNone(raw.key),
    bars: num(raw.bars),
    duration: num(raw.duration),
    noteCount: num(raw.noteCount),
    lowNote: num(raw.lowNote),
    highNote: num(raw.highNote),
    shape: typeof raw.shape === "string" && BASE64.test(raw.shape) ? raw.shape : "",
  };
}

export function buildPlanOffer(raw: unknown): PlanOffer | null {
  if (!isObject(raw) || typeof raw.id !== "number" || !Number.isFinite(raw.id)) return null;
  return {
    id: raw.id,
    name: text(raw.name),
    durationDays: num(either(raw, "duration_days", "durationDays")),
    priceInr: num(either(raw, "price_inr", "priceInr")),
    priceUsd: num(either(raw, "price_usd", "priceUsd")),
    badge: text(raw.badge),
  };
}

export function buildNavItem(raw: unknown): NavItem | null {
  if (!isObject(raw) || typeof raw.key !== "string" || typeof raw.label !== "string") return null;
  return { key: raw.key, label: cut(raw.label, 40), icon: text(raw.icon), sectionId: num(raw.sectionId) };
}

export function buildProduct(raw: unknown): Product | null {
  if (!isObject(raw) || typeof raw.id !== "number" || !Number.isFinite(raw.id)) return null;
  return {
    id: raw.id,
    sectionId: num(raw.sectionId),
    name: text(raw.name),
    shortDescription: text(raw.shortDescription),
    version: text(raw.version),
    platforms: texts(raw.platforms).filter((p): p is Product["platforms"][number] =>
      (PLATFORMS as readonly string[]).includes(p)),
    formats: texts(raw.formats),
    category: text(raw.category),
    tags: texts(raw.tags),
    access: oneOf(raw.access, ["free"] as const, "premium"),
    hasThumb: flag(raw.hasThumb),
    screenshotCount: num(raw.screenshotCount),
    color: text(raw.color),
    downloadCount: num(raw.downloadCount),
    versionUpdatedAt: numOrNone(raw.versionUpdatedAt),
  };
}

function buildProductFile(raw: unknown): ProductFile | null {
  if (!isObject(raw)) return null;
  return {
    id: num(raw.id),
    platform: oneOf(raw.platform, PLATFORMS, "any"),
    label: text(raw.label),
    kind: oneOf(raw.kind, ["magnet", "link"] as const, "upload"),
    fileName: text(raw.fileName),
    size: num(raw.size),
  };
}

export function buildFullProduct(raw: unknown): FullProduct | null {
  const product = buildProduct(raw);
  if (product === null || !isObject(raw)) return null;
  return {
    ...product,
    description: text(raw.description),
    installGuide: text(raw.installGuide),
    quickGuide: text(raw.quickGuide),
    changelog: text(raw.changelog),
    requirements: text(raw.requirements),
    videoUrl: text(raw.videoUrl),
    files: listOf(raw.files, buildProductFile),
  };
}

export function buildDownloadLink(raw: unknown): DownloadLink | null {
  if (!isObject(raw)) return null;
  const id = soundId(raw.id);
  const url = httpsOnly(raw.url);
  if (id === null || url === "") return null;
  return { id, url, pack: text(raw.pack), folder: text(raw.folder), fileName: text(raw.fileName), size: num(raw.size) };
}

function buildAnnouncement(raw: unknown): Announcement | null {
  if (!isObject(raw)) return null;
  return {
    id: num(raw.id),
    title: text(raw.title),
    message: text(raw.message),
    linkUrl: httpsOnly(raw.linkUrl),
    linkLabel: text(raw.linkLabel),
    tone: oneOf(raw.tone, ["offer", "warning"] as const, "info"),
  };
}

export function buildAccountRecord(raw: unknown): AccountRecord | null {
  if (!isObject(raw)) return null;
  const app = isObject(raw.app) ? raw.app : {};
  const plan = isObject(raw.plan) ? raw.plan : {};
  return {
    announcements: listOf(raw.announcements, buildAnnouncement),
    app: { latest: text(app.latest), updateUrl: httpsOnly(app.updateUrl) },
    email: text(raw.email),
    name: text(raw.name),
    watermark: raw.watermark !== false,
    plan: {
      active: flag(plan.active),
      name: typeof plan.name === "string" ? plan.name : null,
      expiresAt: numOrNone(plan.expiresAt),
    },
  };
}

// The shape a cached account must have before the page trusts it.
export function isValidCachedAccount(raw: unknown): boolean {
  return (
    isObject(raw) &&
    typeof raw.email === "string" &&
    typeof raw.name === "string" &&
    typeof raw.watermark === "boolean" &&
    isObject(raw.plan) &&
    isObject(raw.app) &&
    Array.isArray(raw.announcements)
  );
}
