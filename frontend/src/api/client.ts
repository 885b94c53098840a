// The backend's operations. Each sends one request and builds the page's records from the answer.
import { apiBase } from "../config";
import type {
  AccountRecord,
  CouponAnswer,
  DownloadLink,
  FeedbackReport,
  Follow,
  ForYouAnswer,
  FullProduct,
  HomeSection,
  LibraryAnswer,
  MidiDownloadAnswer,
  MidiItem,
  MidiNotes,
  NavItem,
  NotificationEntry,
  PackPage,
  PacksAnswer,
  PacksQuery,
  ProductDownloadAnswer,
  ReferralInfo,
  SamplesAnswer,
  SamplesQuery,
  SimilarAnswer,
  SoundDownloadAnswer,
  StoreInfo,
  StoreSection,
} from "../types";
import { badResponse } from "./ApiError";
import * as answers from "./answers";
import { fields } from "./answers";
import { listOf, text } from "./fields";
import { buildHomeSections } from "./home";
import { PreviewMemo } from "./previewMemo";
import { queryString } from "./query";
import { buildAccountRecord, buildDownloadLink, buildFullProduct, buildMidiItem, buildNavItem, soundId } from "./records";
import { RequestClient, type RequestOptions } from "./request";

const REFERRAL_CODE = /^[A-Z0-9]{4,16}$/;

// Ids go into paths; the builders already made them digits, this keeps any other text inside its segment.
function segment(id: string | number): string {
  return encodeURIComponent(String(id));
}

function midiNumber(id: string): string {
  return segment(id.startsWith("m") ? id.slice(1) : id);
}

export interface ClientOptions extends RequestOptions {
  now?: () => number;
}

export class BackendClient extends RequestClient {
  private readonly previewLinks: PreviewMemo;

  constructor(base: string, options: ClientOptions = {}) {
    super(base, options);
    this.previewLinks = new PreviewMemo(options.now);
  }

  private async get(path: string) {
    return fields(await this.request("GET", path));
  }

  private async post(path: string, body?: unknown) {
    return fields(await this.request("POST", path, body));
  }

  private static token(answer: Record<string, unknown>): string {
    if (typeof answer.token !== "string" || answer.token === "") throw badResponse();
    return answer.token;
  }

  async login(email: string, password: string, extra: { deviceName: string }): Promise<string> {
    return BackendClient.token(await this.post("/v1/auth/login", { email, password, deviceName: extra.deviceName }));
  }

  // The invite code goes along only when it has the form of one.
  async signup(name: string, email: string, password: string, extra: { deviceName: string }, code = ""): Promise<string> {
    const referralCode = code.trim().toUpperCase();
    const body: Record<string, string> = { name, email, password, deviceName: extra.deviceName };
    if (REFERRAL_CODE.test(referralCode)) body.referralCode = referralCode;
    return BackendClient.token(await this.post("/v1/auth/signup", body));
  }

  async ping(): Promise<void> {
    await this.request("GET", "/v1/ping");
  }

  async logout(): Promise<void> {
    await this.request("POST", "/v1/auth/logout");
  }

  async me(): Promise<AccountRecord> {
    const me = buildAccountRecord(await this.request("GET", "/v1/me"));
    if (me === null) throw badResponse();
    return me;
  }

  async store(): Promise<StoreInfo> {
    return answers.storeInfo(await this.get("/v1/store"));
  }

  async home(): Promise<HomeSection[]> {
    return buildHomeSections(await this.request("GET", "/v1/home"), this.base);
  }

  async packs(query: PacksQuery = {}): Promise<PacksAnswer> {
    const { q, section, midi, offset, limit } = query;
    return answers.packsAnswer(await this.get(`/v1/packs${queryString({ q, section, midi: midi ? "1" : undefined, offset, limit })}`));
  }

  async pack(id: number): Promise<PackPage> {
    return answers.packPage(await this.get(`/v1/packs/${segment(id)}`));
  }

  async samples(query: SamplesQuery = {}): Promise<SamplesAnswer> {
    const { q, exclude, type, key, keys, tag, bpmMin, bpmMax, category, packId, sort, dir, offset, limit } = query;
    const search = queryString({ q, exclude, type, key, keys, tag, bpmMin, bpmMax, category, packId, sort, dir, offset, limit });
    return answers.samplesAnswer(await this.get(`/v1/samples${search}`));
  }

  async categories(): Promise<string[]> {
    return answers.categoryNames(await this.get("/v1/categories"));
  }

  async midiFiles(packId: number): Promise<MidiItem[]> {
    return listOf((await this.get(`/v1/packs/${segment(packId)}/midi`)).midi, buildMidiItem);
  }

  async midiNotes(id: string): Promise<MidiNotes> {
    return answers.midiNotes(await this.get(`/v1/midi/${midiNumber(id)}/preview`));
  }

  async midiDownload(id: string, auto: boolean): Promise<MidiDownloadAnswer> {
    return answers.midiDownloadAnswer(await this.post(`/v1/midi/${midiNumber(id)}/download`, { auto }));
  }

  async previewUrl(id: string): Promise<string> {
    const remembered = this.previewLinks.get(id);
    if (remembered !== null) return remembered;
    const url = answers.requiredUrl(await this.get(`/v1/samples/${segment(id)}/preview`));
    this.previewLinks.set(id, url);
    return url;
  }

  async download(id: string, auto: boolean): Promise<SoundDownloadAnswer> {
    return answers.soundDownloadAnswer(await this.post(`/v1/samples/${segment(id)}/download`, { auto }));
  }

  async downloadLinks(ids: string[]): Promise<DownloadLink[]> {
    const numbers = ids.filter((id) => soundId(id) !== null).map(Number);
    return listOf((await this.post("/v1/download-links", { ids: numbers })).links, buildDownloadLink);
  }

  async library(after: number): Promise<LibraryAnswer> {
    return answers.libraryAnswer(await this.get(`/v1/library${queryString({ after })}`));
  }

  async demoUrl(packId: number): Promise<string> {
    return text((await this.get(`/v1/packs/${segment(packId)}/demo`)).url);
  }

  async similar(id: string): Promise<SimilarAnswer> {
    return answers.similarAnswer(await this.get(`/v1/samples/${segment(id)}/similar`));
  }

  async forYou(): Promise<ForYouAnswer> {
    return answers.forYouAnswer(await this.get("/v1/for-you"));
  }

  async follows(): Promise<Follow[]> {
    return answers.followList(await this.get("/v1/follows"));
  }

  async setFollow(follow: Follow, on: boolean): Promise<void> {
    await this.request("POST", "/v1/follows", { kind: follow.kind, value: follow.value, on });
  }

  async notifications(since: number): Promise<NotificationEntry[]> {
    return answers.notificationList(await this.get(`/v1/notifications${queryString({ since })}`));
  }

  async feedback(report: FeedbackReport): Promise<void> {
    const { kind, message, sampleId, packId } = report;
    await this.request("POST", "/v1/feedback", { kind, message, sampleId, packId });
  }

  async redeemCoupon(code: string): Promise<CouponAnswer> {
    return answers.couponAnswer(await this.post("/v1/coupons/redeem", { code }));
  }

  async referral(): Promise<ReferralInfo> {
    return answers.referralInfo(await this.get("/v1/referral"));
  }

  async nav(): Promise<NavItem[]> {
    return listOf((await this.get("/v1/nav")).nav, buildNavItem);
  }

  async section(id: number): Promise<StoreSection> {
    return answers.storeSection(await this.get(`/v1/sections/${segment(id)}`));
  }

  async product(id: number): Promise<FullProduct> {
    const product = buildFullProduct(await this.request("GET", `/v1/products/${segment(id)}`));
    if (product === null) throw badResponse();
    return product;
  }

  async productDownload(id: number, fileId: number): Promise<ProductDownloadAnswer> {
    return answers.productDownloadAnswer(await this.post(`/v1/products/${segment(id)}/download`, { fileId }));
  }

  coverUrl(id: number): string {
    return `${this.base}/v1/packs/${segment(id)}/cover`;
  }

  productThumbUrl(id: number): string {
    return `${this.base}/v1/products/${segment(id)}/thumb`;
  }

  productShotUrl(id: number, n: number): string {
    return `${this.base}/v1/products/${segment(id)}/shots/${segment(n)}`;
  }
}

export const client = new BackendClient(apiBase);
