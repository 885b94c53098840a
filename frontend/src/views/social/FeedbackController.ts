// The feedback dialog: the kind and the message, sent once they fit the rule; the dialog closes
// on success and keeps what was typed on a failure.
import type { FeedbackReport } from "../../types";
import type { FeedbackTarget } from "../dialogs/dialogTypes";
import { feedbackReport, firstKind, type FeedbackKind } from "./feedback";
import { messageOf, Observed } from "./observed";

export interface FeedbackDeps {
  feedback(report: FeedbackReport): Promise<void>;
}

export interface FeedbackState {
  kind: FeedbackKind;
  message: string;
  sending: boolean;
  error: string | null;
}

export class FeedbackController extends Observed<FeedbackState> {
  private closed = false;

  constructor(
    readonly target: FeedbackTarget | null,
    private readonly deps: FeedbackDeps,
    private readonly sent: () => void
  ) {
    super({ kind: firstKind(target), message: "", sending: false, error: null });
  }

  canSend(): boolean {
    const { kind, message, sending } = this.snapshot();
    return !sending && feedbackReport(this.target, kind, message) !== null;
  }

  setKind(kind: FeedbackKind): void {
    this.change({ kind });
  }

  setMessage(message: string): void {
    this.change({ message, error: null });
  }

  async send(): Promise<void> {
    const { kind, message, sending } = this.snapshot();
    const report = feedbackReport(this.target, kind, message);
    if (report === null || sending) return;
    this.change({ sending: true, error: null });
    try {
      await this.deps.feedback(report);
    } catch (error) {
      if (!this.closed) this.change({ sending: false, error: messageOf(error) });
      return;
    }
    if (this.closed) return;
    this.closed = true;
    this.sent();
  }

  // While the dialog is shown; answers arriving after it closed change nothing.
  start(): void {
    this.closed = false;
  }

  stop(): void {
    this.closed = true;
  }
}
