// The codes & invites dialog: redeeming a code (then the account is fetched again, so that the plan
// shows at once) and the user's invite code with its figures.
import type { Clock } from "../../stored/clock";
import type { CouponAnswer, ReferralInfo } from "../../types";
import { codeAppliedText, copiedMs, redeemableCode, typedCode } from "./codes";
import { messageOf, Observed } from "./observed";

export const copyFailedText = "The code could not be copied. Select it and copy it with Ctrl + C.";

export interface CodesDeps {
  redeemCoupon(code: string): Promise<CouponAnswer>;
  referral(): Promise<ReferralInfo>;
  refreshAccount(): Promise<void>;
  // False when the text could not be put on the clipboard.
  copyText(text: string): Promise<boolean>;
  clock: Clock;
}

export interface CodesState {
  code: string;
  redeeming: boolean;
  // The success text of the last code applied.
  applied: string | null;
  redeemError: string | null;
  referral: ReferralInfo | null;
  referralLoading: boolean;
  inviteError: string | null;
  copied: boolean;
}

export class CodesController extends Observed<CodesState> {
  private copiedTimer: unknown = null;
  private closed = false;

  constructor(private readonly deps: CodesDeps) {
    super({ code: "", redeeming: false, applied: null, redeemError: null, referral: null, referralLoading: false, inviteError: null, copied: false });
  }

  canRedeem(): boolean {
    const state = this.snapshot();
    return !state.redeeming && redeemableCode(state.code) !== null;
  }

  setCode(text: string): void {
    this.change({ code: typedCode(text), redeemError: null });
  }

  async redeem(): Promise<void> {
    const code = redeemableCode(this.snapshot().code);
    if (code === null || this.snapshot().redeeming) return;
    this.change({ redeeming: true, redeemError: null, applied: null });
    let answer: CouponAnswer;
    try {
      answer = await this.deps.redeemCoupon(code);
    } catch (error) {
      if (!this.closed) this.change({ redeeming: false, redeemError: messageOf(error) });
      return;
    }
    if (!this.closed) this.change({ redeeming: false, applied: codeAppliedText(answer), code: "" });
    try {
      await this.deps.refreshAccount();
    } catch (error) {
      // The code is applied; the account shows it at the next regular refresh.
      console.error("Velmoranth: could not refresh the account", error);
    }
  }

  // Once per dialog; again after a failure.
  async loadReferral(): Promise<void> {
    const state = this.snapshot();
    if (state.referral !== null || state.referralLoading) return;
    this.change({ referralLoading: true, inviteError: null });
    try {
      const referral = await this.deps.referral();
      if (!this.closed) this.change({ referral, referralLoading: false });
    } catch (error) {
      if (!this.closed) this.change({ referralLoading: false, inviteError: messageOf(error) });
    }
  }

  async copy(): Promise<void> {
    const referral = this.snapshot().referral;
    if (referral === null || referral.code === "") return;
    const copied = await this.deps.copyText(referral.code).catch(() => false);
    if (this.closed) return;
    if (!copied) {
      this.change({ copied: false, inviteError: copyFailedText });
      return;
    }
    const { clock } = this.deps;
    if (this.copiedTimer !== null) clock.clearTimeout(this.copiedTimer);
    this.copiedTimer = clock.setTimeout(() => {
      this.copiedTimer = null;
      this.change({ copied: false });
    }, copiedMs);
    this.change({ copied: true, inviteError: null });
  }

  // While the dialog is shown; answers arriving after it closed change nothing.
  start(): void {
    this.closed = false;
  }

  stop(): void {
    this.closed = true;
    if (this.copiedTimer !== null) this.deps.clock.clearTimeout(this.copiedTimer);
    this.copiedTimer = null;
  }
}
