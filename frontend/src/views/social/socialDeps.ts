// What the codes and feedback dialogs ask of the backend and the browser.
import { client } from "../../api/client";
import { systemClock } from "../../stored/clock";
import { copyText } from "./clipboard";
import type { CodesDeps } from "./CodesController";
import type { FeedbackDeps } from "./FeedbackController";

export function codesDeps(refreshAccount: () => Promise<void>): CodesDeps {
  return {
    redeemCoupon: (code) => client.redeemCoupon(code),
    referral: () => client.referral(),
    refreshAccount,
    copyText,
    clock: systemClock,
  };
}

export const feedbackDeps: FeedbackDeps = { feedback: (report) => client.feedback(report) };
