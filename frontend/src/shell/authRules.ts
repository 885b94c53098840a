// The sign-in form's limits and rules, checked before anything is sent.

export type AuthMode = "signin" | "signup";

export interface AuthFields {
  name: string;
  email: string;
  password: string;
  confirm: string;
  invite: string;
}

export const limits = { name: 100, email: 254, password: 200, invite: 16 } as const;
export const minPasswordLength = 8;

export const emptyFields: AuthFields = { name: "", email: "", password: "", confirm: "", invite: "" };

// One run without blanks or at signs, an at sign, and a second such run that holds a dot.
export function isValidEmail(email: string): boolean {
  const match = /^([^\s@]+)@([^\s@]+)$/.exec(email.trim());
  return match !== null && match[2]!.includes(".");
}

// The first failing rule's text, or null when the form may be sent.
export function firstFormError(mode: AuthMode, fields: AuthFields): string | null {
  if (!isValidEmail(fields.email)) return "Enter a valid email address.";
  if (fields.password === "") return "Enter your password.";
  if (mode === "signup") {
    if (fields.password.length < minPasswordLength) return `Password must be at least ${minPasswordLength} characters.`;
    if (fields.confirm !== fields.password) return "The passwords don't match.";
  }
  return null;
}

// The invite code as the field shows it while it is typed.
export function inviteAsTyped(text: string): string {
  return text.toUpperCase().slice(0, limits.invite);
}

// The code the sign-up sends: trimmed and upper-cased, and only when the server could accept it.
export function referralCode(invite: string): string | undefined {
  const code = invite.trim().toUpperCase();
  return /^[A-Z0-9]{4,16}$/.test(code) ? code : undefined;
}

// Switching between the two modes keeps what was typed except the passwords.
export function fieldsAfterSwitch(fields: AuthFields): AuthFields {
  return { ...fields, password: "", confirm: "" };
}

export const authTexts = {
  signin: {
    heading: "Sign in",
    line: "Welcome back. Sign in to browse your sounds.",
    submit: "Sign in",
    switchQuestion: "New to Velmoranth?",
    switchAction: "Create an account",
  },
  signup: {
    heading: "Create your account",
    line: "Browse and preview every pack for free. Upgrade to download.",
    submit: "Create account",
    switchQuestion: "Already have an account?",
    switchAction: "Sign in",
  },
  busy: "Please wait…",
} as const;
