// The screens' markup: the texts users read and the hooks the end-to-end test finds them by.
import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, test } from "vitest";
import App from "../../src/shell/App";
import AuthForm from "../../src/shell/AuthForm";
import ReadyScreen from "../../src/shell/ReadyScreen";
import { OfflineScreen, StartingScreen, UpdateScreen } from "../../src/shell/Screens";
import { idlePlayerTexts } from "../views/playerTexts";
import { testAccount } from "../support/account";

const retry = async () => {};
const submit = async () => null;

function texts(html: string): string[] {
  return html
    .split(/<[^>]+>/)
    .map((part) => part.replaceAll("&#x27;", "'").replaceAll("&amp;", "&").trim())
    .filter((part) => part !== "");
}

const me = testAccount();

describe("screens", () => {
  test.each([
    ["outside the program", createElement(App, { controller: null, onMounted: () => {} }), 'data-shell="outside"', ["Velmoranth", "This interface runs inside the Velmoranth app or plugin."]],
    ["starting", createElement(StartingScreen), 'data-shell="starting"', []],
    ["offline without a sign-in", createElement(OfflineScreen, { message: "No network.", retry, tokenHeld: false }), 'data-shell="offline"', ["Can't connect", "No network.", "Try again"]],
    ["offline with a sign-in", createElement(OfflineScreen, { message: "No network.", retry, tokenHeld: true }), 'data-role="offline-library"', ["You're offline", "No network.", "Your downloaded sounds still work — play them and drag them into your DAW.", "Try again", "Filename", "Time", "Key", "BPM"]],
    ["update", createElement(UpdateScreen, { message: "Version 0.5 is out.", retry }), 'data-shell="update"', ["Update Velmoranth", "Version 0.5 is out.", "Check again"]],
    ["ready", createElement(ReadyScreen, { me, signOut: retry }), 'data-shell="ready"', [
      "Velmoranth", "Browse", "Packs", "Western packs", "Indian packs", "MIDI packs", "All Sounds", "Loops", "One-shots",
      "For you", "Keys & Kit", "Library", "Likes", "0", "Recently played", "0", "Downloaded", "0",
      "Collections", "+", "Save sounds into collections from the ⋮ menu.", "Ana Lima", "Pro",
      "‹", "›", "Downloads", "What's new", "Settings", ...idlePlayerTexts,
    ]],
    ["sign-in", createElement(AuthForm, { notice: null, submit }), 'data-mode="signin"', ["Velmoranth", "Sign in", "Welcome back. Sign in to browse your sounds.", "Email", "Password", "Sign in", "New to Velmoranth?", "Create an account"]],
    ["sign-up with a notice", createElement(AuthForm, { notice: "Your session ended. Please sign in again.", initialMode: "signup", submit }), 'data-mode="signup"', ["Your session ended. Please sign in again.", "Velmoranth", "Create your account", "Browse and preview every pack for free. Upgrade to download.", "Name", "Email", "Password", "Confirm password", "Invite code (optional)", "Create account", "Already have an account?", "Sign in"]],
  ])("%s", (_name, element, hook, shown) => {
    const html = renderToStaticMarkup(element);
    expect(html).toContain(hook);
    expect(texts(html)).toEqual(shown);
  });

  test.each([
    ["offline without a sign-in", createElement(OfflineScreen, { message: "m", retry, tokenHeld: false }), ['data-role="shell-message"', 'data-role="retry"'], ['data-role="offline-library"']],
    ["offline with a sign-in", createElement(OfflineScreen, { message: "m", retry, tokenHeld: true }), ['data-role="shell-message"', 'data-role="retry"', 'data-role="offline-library"', 'data-role="offline-search"', 'placeholder="Search downloaded sounds"'], []],
    ["update", createElement(UpdateScreen, { message: "m", retry }), ['data-role="shell-message"', 'data-role="retry"'], ['data-role="offline-library"']],
    ["ready", createElement(ReadyScreen, { me, signOut: retry }), ['data-role="account-name"', 'data-role="plan-line"', 'data-role="account-menu-button"'], []],
    ["sign-in", createElement(AuthForm, { notice: null, submit }), ['data-role="auth-form"', 'name="email"', 'name="password"', 'type="submit"', 'data-role="switch-mode"', 'maxLength="254"', 'maxLength="200"'], ['name="name"', 'name="confirm"', 'name="invite"', 'data-role="notice"', 'data-role="form-error"']],
    ["sign-up", createElement(AuthForm, { notice: "n", initialMode: "signup", submit }), ['data-role="notice"', 'name="name"', 'maxLength="100"', 'name="confirm"', 'name="invite"', 'maxLength="16"', 'for="auth-invite"'], []],
  ])("%s hooks", (_name, element, present, absent) => {
    const html = renderToStaticMarkup(element);
    for (const hook of present) expect(html).toContain(hook);
    for (const hook of absent) expect(html).not.toContain(hook);
  });
});
