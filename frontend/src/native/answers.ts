// The natives' answers as the page sees them: whatever the program sends, each result has its
// declared shape.
import type {
  ChosenLibraryFolder,
  DownloadState,
  HostInfo,
  LibraryInfo,
  LocalAccount,
  MidiState,
  PlayAnswer,
  PreviewState,
  RenderResult,
  SamplerState,
  SoundSlotAnswer,
} from "../types";

type Raw = Record<string, unknown>;

function fields(value: unknown): Raw {
  return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Raw) : {};
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

export function finiteOr(value: unknown, otherwise: number): number {
  return typeof value === "number" && Number.isFinite(value) ? value : otherwise;
}

export function atLeastZero(value: unknown): number {
  return Math.max(0, finiteOr(value, 0));
}

// Not-a-number reads as the lower end: a seek to the start, a silent volume.
export function clampUnit(value: number): number {
  return Number.isNaN(value) ? 0 : Math.min(1, Math.max(0, value));
}

export function exactlyTrue(value: unknown): boolean {
  return value === true;
}

export function localAccount(value: unknown): LocalAccount {
  const raw = fields(value);
  return {
    deviceId: text(raw.deviceId),
    deviceName: text(raw.deviceName),
    token: text(raw.token),
    appVersion: text(raw.appVersion),
    os: text(raw.os),
  };
}

export function playAnswer(value: unknown): PlayAnswer {
  return value === "playing" || value === "loading" || value === "missing" ? value : "error";
}

export function soundSlotAnswer(value: unknown): SoundSlotAnswer {
  return value === "ok" || value === "needs_download" || value === "missing" ? value : "error";
}

export function textsOf(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === "string") : [];
}

export function hostInfo(value: unknown): HostInfo {
  const raw = fields(value);
  return {
    valid: exactlyTrue(raw.valid),
    playing: exactlyTrue(raw.playing),
    bpm: atLeastZero(raw.bpm),
    standalone: exactlyTrue(raw.standalone),
  };
}

export function libraryInfo(value: unknown): LibraryInfo {
  const raw = fields(value);
  return {
    path: text(raw.path),
    defaultPath: text(raw.defaultPath),
    isDefault: raw.isDefault !== false,
    freeBytes: finiteOr(raw.freeBytes, -1),
    cacheBytes: finiteOr(raw.cacheBytes, 0),
    downloaded: finiteOr(raw.downloaded, 0),
    queued: finiteOr(raw.queued, 0),
  };
}

export function chosenLibraryFolder(value: unknown): ChosenLibraryFolder | null {
  const raw = fields(value);
  if (raw.cancelled === true) return null;
  return { ok: exactlyTrue(raw.ok), info: libraryInfo(raw.info) };
}

// A copy without a path can be neither dragged nor shown: that success reads as a failure.
export function renderResult(value: unknown): RenderResult {
  const raw = fields(value);
  const path = text(raw.path);
  if (raw.ok === true && path !== "") return { ok: true, path, name: text(raw.name) || (path.split(/[\\/]/).pop() ?? "") };
  return { ok: false, error: raw.ok !== true && typeof raw.error === "string" && raw.error !== "" ? raw.error : "error" };
}

export function samplerState(value: unknown): SamplerState {
  const raw = fields(value);
  return {
    mode: raw.mode === "off" || raw.mode === "kit" ? raw.mode : "keys",
    keys: exactlyTrue(raw.keys),
    pads: Array.isArray(raw.pads) ? raw.pads.map(exactlyTrue) : [],
  };
}

export function midiState(value: unknown): MidiState {
  const raw = fields(value);
  return {
    playing: exactlyTrue(raw.playing),
    beat: atLeastZero(raw.beat),
    lengthBeats: atLeastZero(raw.lengthBeats),
    bpm: atLeastZero(raw.bpm),
  };
}

export function previewState(value: unknown): PreviewState {
  const raw = fields(value);
  return {
    id: text(raw.id),
    playing: exactlyTrue(raw.playing),
    loading: exactlyTrue(raw.loading),
    position: atLeastZero(raw.position),
    length: atLeastZero(raw.length),
    bpm: atLeastZero(raw.bpm),
  };
}

// None for a payload without a text id: the page could not tell which download it is about.
export function downloadState(value: unknown): DownloadState | null {
  const raw = fields(value);
  if (typeof raw.id !== "string") return null;
  const status = raw.status === "done" || raw.status === "error" || raw.status === "cancelled" ? raw.status : "progress";
  return { id: raw.id, status, progress: finiteOr(raw.progress, -1), message: text(raw.message) };
}
