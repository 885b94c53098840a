import { describe, expect, test } from "vitest";
import {
  emptyFields,
  fieldsAfterSwitch,
  firstFormError,
  inviteAsTyped,
  isValidEmail,
  referralCode,
  type AuthFields,
  type AuthMode,
} from "../../src/shell/authRules";

describe("isValidEmail", () => {
  test.each([
    ["ana@example.com", true],
    ["  ana@example.com  ", true],
    ["a@b.c", true],
    ["first.last+tag@mail.example.co.uk", true],
    ["ana@localhost", false],
    ["ana@.", true],
    ["ana.example.com", false],
    ["@example.com", false],
    ["ana@", false],
    ["ana@@example.com", false],
    ["ana@exa@mple.com", false],
    ["an a@example.com", false],
    ["ana@exam ple.com", false],
    ["ana@example.com\tx", false],
    ["", false],
    ["   ", false],
  ])("%j -> %s", (email, expected) => {
    expect(isValidEmail(email)).toBe(expected);
  });
});

const fields = (change: Partial<AuthFields>): AuthFields => ({ ...emptyFields, email: "ana@example.com", ...change });

describe("firstFormError", () => {
  test.each<[AuthMode, Partial<AuthFields>, string | null]>([
    ["signin", { password: "x" }, null],
    ["signin", { email: " ana@example.com ", password: "x" }, null],
    ["signin", { email: "ana", password: "" }, "Enter a valid email address."],
    ["signin", { password: "" }, "Enter your password."],
    // Sign-in has no length or confirmation rule: an old short password still signs in.
    ["signin", { password: "short", confirm: "other" }, null],
    ["signup", { password: "", confirm: "" }, "Enter your password."],
    ["signup", { password: "seven77", confirm: "seven77" }, "Password must be at least 8 characters."],
    ["signup", { password: "eight888", confirm: "eight889" }, "The passwords don't match."],
    ["signup", { password: "eight888", confirm: "" }, "The passwords don't match."],
    ["signup", { password: "eight888", confirm: "eight888" }, null],
    ["signup", { email: "no-at-sign", password: "seven77", confirm: "x" }, "Enter a valid email address."],
    ["signup", { password: "        ", confirm: "        " }, null],
  ])("%s %j -> %j", (mode, change, expected) => {
    expect(firstFormError(mode, fields(change))).toBe(expected);
  });
});

describe("invite code", () => {
  test.each([
    ["abc123", "ABC123"],
    ["abcdefghijklmnopqrst", "ABCDEFGHIJKLMNOP"],
    [" ab ", " AB "],
    ["straße", "STRASSE"],
  ])("typed %j shows %j", (typed, shown) => {
    expect(inviteAsTyped(typed)).toBe(shown);
  });

  test.each([
    ["ABCD", "ABCD"],
    ["  abcd1234  ", "ABCD1234"],
    ["ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"],
    ["ABC", undefined],
    ["ABCDEFGHIJKLMNOPQ", undefined],
    ["AB-CD", undefined],
    ["AB CD", undefined],
    ["ÄBCD", undefined],
    ["", undefined],
  ])("sent for %j: %j", (invite, sent) => {
    expect(referralCode(invite)).toBe(sent);
  });
});

test("switching modes clears both passwords and keeps the rest", () => {
  const typed: AuthFields = { name: "Ana", email: "ana@example.com", password: "secret12", confirm: "secret12", invite: "ABCD" };
  expect(fieldsAfterSwitch(typed)).toEqual({ name: "Ana", email: "ana@example.com", password: "", confirm: "", invite: "ABCD" });
});
