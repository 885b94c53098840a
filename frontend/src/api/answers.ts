// The backend's answers that are not catalogue records, reduced to what the page reads.
import type {
  CouponAnswer,
  Follow,
  ForYouAnswer,
  LibraryAnswer,
  MidiDownloadAnswer,
  MidiNote,
  MidiNotes,
  NotificationEntry,
  PackPage,
  PacksAnswer,
  ProductDownloadAnswer,
  ReferralInfo,
  SamplesAnswer,
  SimilarAnswer,
  SoundDownloadAnswer,
  StoreInfo,
  StoreSection,
} from "../types";
import { ApiError, badResponse } from "./ApiError";
import { flag, isObject, listOf, num, numOrNone, oneOf, text, texts, type Raw } from "./fields";
import { buildMidiItem, buildPack, buildPlanOffer, buildProduct, buildSound, soundId } from "./records";

export function fields(answer: unknown): Raw {
  return isObject(answer) ? answer : {};
}

// A link the operation cannot do without.
export function requiredUrl(answer: Raw): string {
  if (typeof answer.url !== "string" || answer.url === "") throw badResponse();
  return answer.url;
}

export function storeInfo(answer: Raw): StoreInfo {
  const contact = fields(answer.contact);
  return {
    plans: listOf(answer.plans, buildPlanOffer),
    contact: { telegram: text(contact.telegram), whatsapp: text(contact.whatsapp), email: text(contact.email) },
    message: text(answer.message),
  };
}

export function packsAnswer(answer: Raw): PacksAnswer {
  return { packs: listOf(answer.packs, buildPack), hasMore: flag(answer.hasMore) };
}

export function packPage(answer: Raw): PackPage {
  const pack = buildPack(answer.pack);
  if (pack === null) throw new ApiError(404, "not_found", "Pack not found");
  return { pack, samples: listOf(answer.samples, buildSound) };
}

export function samplesAnswer(answer: Raw): SamplesAnswer {
  const didYouMean = typeof answer.didYouMean === "string" && answer.didYouMean !== "" ? answer.didYouMean : null;
  return { samples: listOf(answer.samples, buildSound), hasMore: flag(answer.hasMore), didYouMean };
}

export function categoryNames(answer: Raw): string[] {
  return listOf(answer.categories, (entry) =>
    isObject(entry) && typeof entry.category === "string" && entry.category !== "" ? entry.category : null);
}

function midiNote(raw: unknown): MidiNote | null {
  if (!Array.isArray(raw) || raw.length !== 4) return null;
  if (!raw.every((value) => typeof value === "number" && Number.isFinite(value) && value >= 0)) return null;
  const [start, length, note, velocity] = raw as number[];
  return note! <= 127 && velocity! <= 127 ? [start!, length!, note!, velocity!] : null;
}

export function midiNotes(answer: Raw): MidiNotes {
  const ppq = num(answer.ppq);
  if (ppq < 1) throw badResponse();
  const bpm = num(answer.bpm);
  return {
    ppq,
    bpm: bpm > 0 ? bpm : null,
    notes: listOf(answer.notes, midiNote),
    limited: flag(answer.limited),
    limitBeats: num(answer.limitBeats),
  };
}

export function midiDownloadAnswer(answer: Raw): MidiDownloadAnswer {
  return { url: requiredUrl(answer), pack: text(answer.pack), fileName: text(answer.fileName), folder: text(answer.folder) };
}

export function soundDownloadAnswer(answer: Raw): SoundDownloadAnswer {
  return { url: requiredUrl(answer), fileName: text(answer.fileName), folder: text(answer.folder) };
}

// Only sound ids can be asked for again by the next batch, so an entry with any other id is left out.
export function libraryAnswer(answer: Raw): LibraryAnswer {
  const items = listOf(answer.items, (entry) => {
    if (!isObject(entry)) return null;
    const id = soundId(entry.id);
    return id === null ? null : { id, size: num(entry.size) };
  });
  return { items, next: numOrNone(answer.next) };
}

export function similarAnswer(answer: Raw): SimilarAnswer {
  return { samples: listOf(answer.samples, buildSound), ready: answer.ready !== false };
}

export function forYouAnswer(answer: Raw): ForYouAnswer {
  return {
    packs: listOf(answer.packs, buildPack),
    samples: listOf(answer.samples, buildSound),
    because: texts(answer.because),
  };
}

export function followList(answer: Raw): Follow[] {
  return listOf(answer.follows, (entry) => {
    if (!isObject(entry) || typeof entry.value !== "string") return null;
    if (entry.kind !== "genre" && entry.kind !== "pack" && entry.kind !== "category") return null;
    return { kind: entry.kind, value: entry.value };
  });
}

export function notificationList(answer: Raw): NotificationEntry[] {
  return listOf(answer.notifications, (entry) => {
    if (!isObject(entry)) return null;
    const pack = buildPack(entry.pack);
    if (pack === null) return null;
    return { reason: oneOf(entry.reason, ["updated"] as const, "new"), at: num(entry.at), pack };
  });
}

export function couponAnswer(answer: Raw): CouponAnswer {
  return { days: num(answer.days), plan: text(answer.plan), expiresAt: num(answer.expiresAt) };
}

export function referralInfo(answer: Raw): ReferralInfo {
  return {
    code: text(answer.code),
    signupDays: num(answer.signupDays),
    rewardDays: num(answer.rewardDays),
    invited: num(answer.invited),
    rewarded: num(answer.rewarded),
    trialDays: num(answer.trialDays),
  };
}

export function storeSection(answer: Raw): StoreSection {
  return {
    id: num(answer.id),
    name: text(answer.name),
    icon: text(answer.icon),
    description: text(answer.description),
    featured: listOf(answer.featured, buildProduct),
    newReleases: listOf(answer.newReleases, buildProduct),
    popular: listOf(answer.popular, buildProduct),
    products: listOf(answer.products, buildProduct),
  };
}

export function productDownloadAnswer(answer: Raw): ProductDownloadAnswer {
  return { url: requiredUrl(answer), version: text(answer.version) };
}
