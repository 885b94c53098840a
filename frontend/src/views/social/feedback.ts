// Feedback and reports: the kinds, what a message must be and the report sent.
import type { FeedbackReport, Pack, Sound } from "../../types";
import type { FeedbackTarget } from "../dialogs/dialogTypes";

export const feedbackKinds = [
  ["bug", "Something doesn't work"],
  ["wrong_category", "Wrong category / BPM / key"],
  ["bad_sound", "Bad sound (noise, clipping, silent)"],
  ["idea", "Idea or wish"],
  ["other", "Something else"],
] as const;

export type FeedbackKind = (typeof feedbackKinds)[number][0];

export const feedbackMessageLimit = 2_000;
export const feedbackThanksText = "Thanks! We'll look at it.";

export function feedbackTitle(target: FeedbackTarget | null): string {
  return target === null ? "Send feedback" : `Report: ${target.label}`;
}

export function soundTarget(sound: Sound): FeedbackTarget {
  return { label: sound.name, sampleId: sound.id, packId: sound.packId };
}

export function packTarget(pack: Pack): FeedbackTarget {
  return { label: pack.name, packId: pack.id };
}

// The kind a report starts with: what is most often wrong with what is reported.
export function firstKind(target: FeedbackTarget | null): FeedbackKind {
  if (target === null) return "bug";
  return target.sampleId !== undefined ? "bad_sound" : "wrong_category";
}

// A reported sound speaks for itself; anything else needs a few words.
export function messageRequired(target: FeedbackTarget | null): boolean {
  return target?.sampleId === undefined;
}

// The report to send, or null while the message does not fit the rule.
export function feedbackReport(target: FeedbackTarget | null, kind: FeedbackKind, typed: string): FeedbackReport | null {
  const message = typed.trim();
  if (message.length > feedbackMessageLimit) return null;
  if (message === "" && messageRequired(target)) return null;
  const report: FeedbackReport = { kind, message };
  if (target?.sampleId !== undefined) report.sampleId = target.sampleId;
  if (target?.packId !== undefined) report.packId = target.packId;
  return report;
}
