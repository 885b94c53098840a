// Every record the page passes between its modules: what the natives answer (after the wrapper's
// sanitising), what the backend client builds from the server's answers, and the texts the page
// stores. Builders and repairers elsewhere guarantee these shapes, so views never re-check them.

// ---- The program (native functions and events) ----

export interface LocalAccount {
  deviceId: string;
  deviceName: string;
  token: string;
  appVersion: string;
  os: string;
}

export type PlayAnswer = "playing" | "loading" | "missing" | "error";
export type SoundSlotAnswer = "ok" | "needs_download" | "missing" | "error";

export interface HostInfo {
  valid: boolean;
  playing: boolean;
  bpm: number;
  standalone: boolean;
}

export interface LibraryInfo {
  path: string;
  defaultPath: string;
  isDefault: boolean;
  freeBytes: number;
  cacheBytes: number;
  downloaded: number;
  queued: number;
}

export interface ChosenLibraryFolder {
  ok: boolean;
  info: LibraryInfo;
}

// What "renderSound" makes of a sound: the tempo change and the transposition of the copy, and for
// the edit dialog's copies the cut (seconds; end 0 is the sound's end), the fades (seconds), the
// reversal and the normalising. A field left out is the program's "no change".
export interface RenderOptions {
  soundBpm: number;
  targetBpm: number;
  semitones: number;
  start?: number;
  end?: number;
  reverse?: boolean;
  fadeIn?: number;
  fadeOut?: number;
  normalize?: boolean;
}

export type RenderResult = { ok: true; path: string; name: string } | { ok: false; error: string };

export type SamplerMode = "off" | "kit" | "keys";

export interface SamplerState {
  mode: SamplerMode;
  keys: boolean;
  pads: boolean[];
}

export interface MidiState {
  playing: boolean;
  beat: number;
  lengthBeats: number;
  bpm: number;
}

// The preview options the page hands to "setPlayOptions".
export interface PlayOptions {
  soundBpm: number;
  targetBpm: number;
  semitones: number;
  loop: boolean;
  followHost: boolean;
}

export interface PreviewState {
  id: string;
  playing: boolean;
  loading: boolean;
  position: number;
  length: number;
  bpm: number;
}

export type DownloadStatus = "progress" | "done" | "error" | "cancelled";

export interface DownloadState {
  id: string;
  status: DownloadStatus;
  progress: number;
  message: string;
}

// ---- The backend (records built by the client) ----

export type AnnouncementTone = "offer" | "warning" | "info";

export interface Announcement {
  id: number;
  title: string;
  message: string;
  linkUrl: string;
  linkLabel: string;
  tone: AnnouncementTone;
}

export interface AccountPlan {
  active: boolean;
  name: string | null;
  expiresAt: number | null;
}

export interface AccountRecord {
  announcements: Announcement[];
  app: { latest: string; updateUrl: string };
  email: string;
  name: string;
  watermark: boolean;
  plan: AccountPlan;
}

export type PackRegion = "western" | "indian" | "";
export type PackAccess = "free" | "early" | "premium";

export interface Pack {
  id: number;
  name: string;
  description: string;
  genre: string;
  tags: string[];
  color: string;
  featured: boolean;
  region: PackRegion;
  sampleCount: number;
  loopCount: number;
  oneShotCount: number;
  categories: string[];
  hasCover: boolean;
  access: PackAccess;
  earlyUntil: number;
  publishedAt: number | null;
  updatedAt: number | null;
  totalBytes: number;
  midiCount: number;
}

// A sound (sample). Its id is a decimal text of one to twelve digits without a leading zero.
export interface Sound {
  id: string;
  packId: number;
  packName: string;
  name: string;
  format: string;
  category: string;
  loop: boolean;
  bpm: number | null;
  key: string | null;
  duration: number;
  sampleRate: number;
  channels: number;
  size: number;
  peaks: string;
  labels: string[];
  folder: string;
  fileName: string;
}

// A MIDI item; its id is "m" followed by the server's positive integer id.
export interface MidiItem {
  id: string;
  packId: number;
  packName: string;
  name: string;
  fileName: string;
  folder: string;
  size: number;
  bpm: number | null;
  key: string | null;
  bars: number;
  duration: number;
  noteCount: number;
  lowNote: number;
  highNote: number;
  shape: string;
}

// [start, length, note, velocity] as the server sends them.
export type MidiNote = [number, number, number, number];

export interface MidiNotes {
  ppq: number;
  bpm: number | null;
  notes: MidiNote[];
  limited: boolean;
  limitBeats: number;
}

export interface PlanOffer {
  id: number;
  name: string;
  durationDays: number;
  priceInr: number;
  priceUsd: number;
  badge: string;
}

export interface StoreInfo {
  plans: PlanOffer[];
  contact: { telegram: string; whatsapp: string; email: string };
  message: string;
}

export interface NavItem {
  key: string;
  label: string;
  icon: string;
  sectionId: number;
}

export type ProductPlatform = "windows" | "mac" | "linux";

export interface Product {
  id: number;
  sectionId: number;
  name: string;
  shortDescription: string;
  version: string;
  platforms: ProductPlatform[];
  formats: string[];
  category: string;
  tags: string[];
  access: "free" | "premium";
  hasThumb: boolean;
  screenshotCount: number;
  color: string;
  downloadCount: number;
  versionUpdatedAt: number | null;
}

export interface ProductFile {
  id: number;
  platform: ProductPlatform | "any";
  label: string;
  kind: "magnet" | "link" | "upload";
  fileName: string;
  size: number;
}

export interface FullProduct extends Product {
  description: string;
  installGuide: string;
  quickGuide: string;
  changelog: string;
  requirements: string;
  videoUrl: string;
  files: ProductFile[];
}

export interface StoreSection {
  id: number;
  name: string;
  icon: string;
  description: string;
  featured: Product[];
  newReleases: Product[];
  popular: Product[];
  products: Product[];
}

export interface DownloadLink {
  id: string;
  url: string;
  pack: string;
  folder: string;
  fileName: string;
  size: number;
}

export interface HomeSection {
  id: string;
  kind: "banner" | "packs";
  title: string;
  subtitle: string;
  packs: Pack[];
  hasMore?: boolean;
  image?: string;
  linkUrl?: string;
  linkPack: number | null;
}

export interface PackPage {
  pack: Pack;
  samples: Sound[];
}

export interface PacksAnswer {
  packs: Pack[];
  hasMore: boolean;
}

export interface SamplesAnswer {
  samples: Sound[];
  hasMore: boolean;
  didYouMean: string | null;
}

export interface LibraryAnswer {
  items: { id: string; size: number }[];
  next: number | null;
}

export interface SimilarAnswer {
  samples: Sound[];
  ready: boolean;
}

export interface ForYouAnswer {
  packs: Pack[];
  samples: Sound[];
  because: string[];
}

export type FollowKind = "genre" | "pack" | "category";

export interface Follow {
  kind: FollowKind;
  value: string;
}

export interface NotificationEntry {
  reason: "updated" | "new";
  at: number;
  pack: Pack;
}

export interface FeedbackReport {
  kind: string;
  message: string;
  sampleId?: string;
  packId?: number;
}

export interface CouponAnswer {
  days: number;
  plan: string;
  expiresAt: number;
}

export interface ReferralInfo {
  code: string;
  signupDays: number;
  rewardDays: number;
  invited: number;
  rewarded: number;
  trialDays: number;
}

export interface MidiDownloadAnswer {
  url: string;
  pack: string;
  fileName: string;
  folder: string;
}

export interface SoundDownloadAnswer {
  url: string;
  fileName: string;
  folder: string;
}

export interface ProductDownloadAnswer {
  url: string;
  version: string;
}

// What the client reports to the shell before it raises a failure.
export type AuthEvent =
  | { kind: "update"; message: string }
  | { kind: "signed_out"; message: string }
  | { kind: "blocked"; message: string };

// A query key's value; absent and "" values are left out of the query string.
export type QueryValue = string | number | null | undefined;

export interface PacksQuery {
  q?: string;
  section?: string;
  midi?: boolean;
  offset?: number;
  limit?: number;
}

// The sounds view's search keys (keys is the comma-joined list of compatible keys).
export interface SamplesQuery {
  q?: string;
  exclude?: string;
  type?: string;
  key?: string;
  keys?: string;
  tag?: string;
  bpmMin?: string;
  bpmMax?: string;
  category?: string;
  packId?: number | string;
  sort?: string;
  dir?: "asc" | "desc";
  offset?: number;
  limit?: number;
}

// ---- The shell ----

export type ShellState =
  | { kind: "starting" }
  | { kind: "signedOut"; notice: string | null }
  | { kind: "offline"; message: string }
  | { kind: "update"; message: string }
  | { kind: "ready"; me: AccountRecord; place: WindowPlace | null };

// ---- The texts the page stores ----

export type Theme = "dark" | "light";

export interface PlayPrefs {
  sync: boolean;
  bpm: number;
  key: string;
  matchKey: boolean;
  pitch: number;
  loop: boolean;
}

export interface Prefs {
  theme: Theme;
  scale: number;
  autoplay: boolean;
  play: PlayPrefs;
  packView: "folders" | "categories";
  autoDownload: boolean;
}

export interface Collection {
  id: string;
  name: string;
  samples: Sound[];
}

export interface SavedSearch {
  id: string;
  name: string;
  query: string;
  filters: Record<string, string>;
}

export type JobStatus = "running" | "paused" | "done";

export interface BulkJob {
  id: string;
  kind: "sounds" | "sync";
  label: string;
  ids: string[];
  total: number;
  status: JobStatus;
  createdAt: number;
}

export interface Kit {
  id: string;
  name: string;
  pads: (Sound | null)[];
}

// One account's part of the user-data file.
export interface UserData {
  likes: Sound[];
  collections: Collection[];
  products: Record<string, string>;
  dismissed: number[];
  prefs: Prefs;
  recent: Sound[];
  searches: SavedSearch[];
  library: Sound[];
  jobs: BulkJob[];
  kits: Kit[];
  seenAt: number;
}

export type SoundType = "all" | "loop" | "oneshot";

export interface Filters {
  type: SoundType;
  key: string;
  bpmMin: string;
  bpmMax: string;
  category: string;
  packId: string;
  exclude: string;
  compatible: "1" | "";
  tag: string;
}

export type View =
  | { kind: "packs" }
  | { kind: "sounds" }
  | { kind: "likes" }
  | { kind: "foryou" }
  | { kind: "recent" }
  | { kind: "downloaded" }
  | { kind: "instrument" }
  | { kind: "midiPacks" }
  | { kind: "midiPack"; packId: number }
  | { kind: "section"; id: "featured" | "new" | "popular" | "western" | "indian" }
  | { kind: "pack"; packId: number; folder?: string }
  | { kind: "collection"; id: string }
  | { kind: "store"; sectionId: number }
  | { kind: "product"; productId: number; sectionId: number };

export interface HistoryEntry {
  view: View;
  filters: Filters;
}

export type SortField = "recent" | "name" | "bpm" | "duration" | "key" | "popular";

export interface Sort {
  field: SortField;
  ascending: boolean;
}

export interface WindowPlace {
  account: string;
  history: { entries: HistoryEntry[]; index: number };
  query: string;
  sort: Sort;
  selected: Sound | null;
  nowPlaying: Sound | null;
}

// ---- Browsing (the signed-in view's rules) ----

export interface BrowseHistory {
  entries: HistoryEntry[];
  index: number;
}

// What navigation changes together: opening a view resets the rest, moving only clears the query.
export interface Navigation {
  history: BrowseHistory;
  query: string;
  selected: Sound | null;
  chosen: string[];
  sort: Sort;
}

// The sound lists filtered and sorted in the page.
export type LocalListKind = "pack" | "likes" | "collection" | "foryou" | "recent" | "downloaded" | "offline";

// What a drag of one row does ("many" with no ids starts no drag, only shows its notice).
export type DragPlan =
  | { kind: "many"; ids: string[]; notice: string | null }
  | { kind: "file" }
  | { kind: "madeCopy"; path: string }
  | { kind: "makeCopy"; label: string; render: RenderOptions; notice: string }
  | { kind: "downloadFirst"; notice: string }
  | { kind: "plans"; reason: string };

export type ChooseResult =
  | { kind: "job"; ids: string[] }
  | { kind: "refused"; message: string }
  | { kind: "plans"; reason: string };

// A bulk job's counts while the page runs it; the stored record keeps only its status.
export interface JobProgress {
  done: number;
  failed: number;
  error: string | null;
}

export type JobPanelStatus = "Downloading" | "Waiting" | "Paused" | "Done" | "Stopped";

// A folder of a pack's sounds; path is its parts joined by "/", "" for the pack itself.
export interface FolderNode {
  name: string;
  path: string;
  own: number;
  total: number;
  children: FolderNode[];
}

// One tab of the pack page's categories: a category path and how many sounds are in it or below.
export interface CategoryTab {
  name: string;
  path: string;
  count: number;
}
