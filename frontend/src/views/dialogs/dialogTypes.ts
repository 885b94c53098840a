// Which dialog the signed-in view shows over everything else (the plans dialog has its own state).
import type { Sound } from "../../types";

// What a feedback report is about; null for general feedback.
export interface FeedbackTarget {
  label: string;
  sampleId?: string;
  packId?: number;
}

export type DialogState =
  | { kind: "edit"; sound: Sound }
  | { kind: "library" }
  | { kind: "settings" }
  | { kind: "codes"; tab: "redeem" | "invite" }
  | { kind: "feedback"; target: FeedbackTarget | null };
