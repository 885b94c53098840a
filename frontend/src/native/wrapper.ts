// One function per native of the program, each answering with a sanitised result. The program's
// answers are trusted for nothing: a wrong type reads as the operation's failure or empty value.
import type {
  ChosenLibraryFolder,
  HostInfo,
  LibraryInfo,
  LocalAccount,
  MidiState,
  PlayAnswer,
  PlayOptions,
  RenderOptions,
  RenderResult,
  SamplerMode,
  SamplerState,
  SoundSlotAnswer,
} from "../types";
import * as answer from "./answers";
import { callNative } from "./bridge";
import { readLocalData } from "./localData";

async function flagCall(name: string, ...args: unknown[]): Promise<boolean> {
  return answer.exactlyTrue(await callNative(name, ...args));
}

async function voidCall(name: string, ...args: unknown[]): Promise<void> {
  await callNative(name, ...args);
}

// An optional link goes to the native only when there is one.
function withLink(args: unknown[], link: string | undefined): unknown[] {
  return link ? [...args, link] : args;
}

export async function getAccount(): Promise<LocalAccount> {
  return answer.localAccount(await callNative("getAccount"));
}

export function setToken(token: string): Promise<boolean> {
  return flagCall("setToken", token);
}

export async function play(id: string, link?: string): Promise<PlayAnswer> {
  return answer.playAnswer(await callNative("play", ...withLink([id], link)));
}

export async function seek(id: string, fraction: number, link?: string): Promise<PlayAnswer> {
  return answer.playAnswer(await callNative("seek", ...withLink([id, answer.clampUnit(fraction)], link)));
}

export function stop(): Promise<void> {
  return voidCall("stop");
}

export async function getVolume(): Promise<number> {
  const volume = await callNative("getVolume");
  return typeof volume === "number" && Number.isFinite(volume) ? answer.clampUnit(volume) : 0.8;
}

export function setVolume(volume: number): Promise<void> {
  return voidCall("setVolume", answer.clampUnit(volume));
}

export function download(id: string, url: string, pack: string, fileName: string, folder = ""): Promise<boolean> {
  return flagCall("download", id, url, pack, fileName, folder);
}

export async function getDownloads(): Promise<string[]> {
  return answer.textsOf(await callNative("getDownloads"));
}

export function startDrag(id: string): Promise<boolean> {
  return flagCall("startDrag", id);
}

export function reveal(id: string): Promise<boolean> {
  return flagCall("reveal", id);
}

export function revealLibrary(): Promise<boolean> {
  return flagCall("revealLibrary");
}

export function openUrl(url: string, text = ""): Promise<boolean> {
  return flagCall("openUrl", url, text);
}

export function startDragMany(ids: string[]): Promise<boolean> {
  return flagCall("startDragMany", [...ids]);
}

export function dragFile(path: string): Promise<boolean> {
  return flagCall("dragFile", path);
}

export function revealFile(path: string): Promise<boolean> {
  return flagCall("revealFile", path);
}

export function saveUserData(text: string): Promise<boolean> {
  return flagCall("saveUserData", text);
}

export function setUiState(text: string): Promise<boolean> {
  return flagCall("setUiState", text);
}

export function cachePut(key: string, value: string): Promise<boolean> {
  return flagCall("cachePut", key, value);
}

export function playMidi(json: string, bpm: number, loop: boolean, followHost: boolean): Promise<boolean> {
  return flagCall("playMidi", json, bpm, loop, followHost);
}

export function setWatermark(on: boolean): Promise<void> {
  return voidCall("setWatermark", on);
}

export function setPlayOptions(options: PlayOptions): Promise<void> {
  return voidCall("setPlayOptions", { ...options });
}

export function setSamplerMode(mode: SamplerMode): Promise<void> {
  return voidCall("setSamplerMode", mode);
}

export function playNote(note: number, velocity: number, on: boolean): Promise<void> {
  return voidCall("playNote", note, velocity, on);
}

export function stopMidi(): Promise<void> {
  return voidCall("stopMidi");
}

export async function getHostInfo(): Promise<HostInfo> {
  return answer.hostInfo(await callNative("getHostInfo"));
}

export async function cancelDownloads(): Promise<number> {
  return answer.finiteOr(await callNative("cancelDownloads"), 0);
}

export async function clearPreviewCache(): Promise<number> {
  return answer.finiteOr(await callNative("clearPreviewCache"), 0);
}

export async function getLibraryInfo(): Promise<LibraryInfo> {
  return answer.libraryInfo(await callNative("getLibraryInfo"));
}

// None when the user closed the chooser without a choice.
export async function chooseLibraryFolder(): Promise<ChosenLibraryFolder | null> {
  return answer.chosenLibraryFolder(await callNative("chooseLibraryFolder"));
}

export async function resetLibraryFolder(): Promise<LibraryInfo> {
  const result: unknown = await callNative("resetLibraryFolder");
  return answer.libraryInfo(typeof result === "object" && result !== null ? (result as { info?: unknown }).info : undefined);
}

const renderNumbers = ["start", "end", "semitones", "soundBpm", "targetBpm", "fadeIn", "fadeOut"] as const;
const renderFlags = ["reverse", "normalize"] as const;

// Only the options the program reads, each a finite number or a flag; the program clamps the ranges.
function renderOptionsSent(options: RenderOptions): Record<string, number | boolean> {
  const sent: Record<string, number | boolean> = {};
  for (const field of renderNumbers) {
    const value = options[field];
    if (typeof value === "number" && Number.isFinite(value)) sent[field] = value;
  }
  for (const field of renderFlags) if (typeof options[field] === "boolean") sent[field] = options[field];
  return sent;
}

export async function renderSound(id: string, options: RenderOptions, name: string): Promise<RenderResult> {
  return answer.renderResult(await callNative("renderSound", id, renderOptionsSent(options), name));
}

export async function setKeyboardSound(id: string): Promise<SoundSlotAnswer> {
  return answer.soundSlotAnswer(await callNative("setKeyboardSound", id));
}

export async function setPad(index: number, id: string): Promise<SoundSlotAnswer> {
  return answer.soundSlotAnswer(await callNative("setPad", index, id));
}

export async function getSamplerState(): Promise<SamplerState> {
  return answer.samplerState(await callNative("getSamplerState"));
}

export async function getMidiState(): Promise<MidiState> {
  return answer.midiState(await callNative("getMidiState"));
}

export async function loadUserData(): Promise<string> {
  return (await readLocalData("user-data")) ?? "";
}

export async function getUiState(): Promise<string> {
  return (await readLocalData("ui-state")) ?? "";
}

export function cacheGet(key: string): Promise<string | null> {
  return readLocalData(`cache/${encodeURIComponent(key)}`);
}
