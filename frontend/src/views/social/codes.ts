// Codes and invites: what a code must look like before it is sent, and the texts of the answers.
import type { CouponAnswer, ReferralInfo } from "../../types";

export const codeMinLength = 3;
export const codeMaxLength = 40;
export const copiedMs = 2_000;

// What the field holds: codes are upper-cased as they are typed.
export function typedCode(text: string): string {
  return text.toUpperCase();
}

// The code to send, or null while it cannot be one (spaces around a pasted code do not count).
export function redeemableCode(text: string): string | null {
  const code = text.trim().toUpperCase();
  return code.length >= codeMinLength && code.length <= codeMaxLength ? code : null;
}

export function codeAppliedText(answer: CouponAnswer): string {
  const plan = answer.plan.trim();
  return `Code applied: ${answer.days} days of ${plan === "" ? "your plan" : plan}. Enjoy!`;
}

const days = (n: number, extra = "") => `${n} ${extra}${n === 1 ? "day" : "days"}`;

// Only the parts worth telling: a friend's extra days and the user's reward, each when positive.
export function referralSentence(info: ReferralInfo): string {
  const friend = info.signupDays > 0;
  const reward = info.rewardDays > 0;
  if (friend && reward)
    return `Friends who sign up with your code get ${days(info.signupDays, "extra ")} of plan, and you get ${days(info.rewardDays)} for each friend who joins.`;
  if (friend) return `Friends who sign up with your code get ${days(info.signupDays, "extra ")} of plan.`;
  if (reward) return `You get ${days(info.rewardDays)} of plan for each friend who signs up with your code.`;
  return "";
}

export function referralCountsText(info: ReferralInfo): string {
  return `Friends who joined: ${info.invited} · rewards received: ${info.rewarded}`;
}
