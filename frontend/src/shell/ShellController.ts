// The shell's states and every move between them: start-up, sign-in and sign-up, sign-out, the
// client's authentication events and the background checks. React only renders its snapshot.
import type { AccountRecord, AuthEvent, LocalAccount, ShellState, WindowPlace } from "../types";
import { firstFormError, referralCode, type AuthFields, type AuthMode } from "./authRules";
import { BackgroundChecks, systemClock, type CheckClock } from "./backgroundChecks";
import { endsSession, eventOutcome, failureOutcome, messageOf, type FailureOutcome } from "./failures";
import type { ReadySession } from "./readySessionTypes";

export interface ShellClient {
  setLocalAccount(account: LocalAccount): void;
  setToken(token: string | null): void;
  hasToken(): boolean;
  onAuthEvent(listener: (event: AuthEvent) => void): () => void;
  login(email: string, password: string, extra: { deviceName: string }): Promise<string>;
  signup(name: string, email: string, password: string, extra: { deviceName: string }, code?: string): Promise<string>;
  me(): Promise<AccountRecord>;
  ping(): Promise<unknown>;
  logout(): Promise<unknown>;
}

export interface ShellDeps {
  client: ShellClient;
  getAccount(): Promise<LocalAccount>;
  setToken(token: string): Promise<boolean>;
  // The window place as stored, or null when there is none or it cannot be read.
  readWindowPlace(): Promise<WindowPlace | null>;
  readCachedMe(): Promise<AccountRecord | null>;
  putCachedMe(me: AccountRecord | null): unknown;
  openSession(me: AccountRecord, place: WindowPlace | null): ReadySession;
  clock?: CheckClock;
}

export interface ShellSnapshot {
  state: ShellState;
  // Whether a sign-in is held: an offline shell then has a library to show.
  tokenHeld: boolean;
}

export const stillStartingError = "Velmoranth is still starting. Please try again.";
export const tokenNotSavedError = "Could not save your sign-in on this computer.";

// A place written while another account was signed in is not this account's.
export function placeFor(place: WindowPlace | null, me: AccountRecord): WindowPlace | null {
  return place !== null && place.account === me.email ? place : null;
}

export class ShellController {
  private current: ShellSnapshot = { state: { kind: "starting" }, tokenHeld: false };
  private readonly listeners = new Set<() => void>();
  // Bumped by every move that makes work in flight stale (a new start-up, a sign-out, an event).
  private run = 0;
  private localAccount: LocalAccount | null = null;
  private readySession: ReadySession | null = null;
  private checks: BackgroundChecks | null = null;
  private storedMe: string | null = null;
  private signingOut = false;
  private readonly stopEvents: () => void;

  constructor(private readonly deps: ShellDeps) {
    this.stopEvents = deps.client.onAuthEvent((event) => this.onAuthEvent(event));
  }

  snapshot = (): ShellSnapshot => this.current;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  session(): ReadySession | null {
    return this.readySession;
  }

  // Also what "Try again" and "Check again" do.
  async start(): Promise<void> {
    const run = ++this.run;
    this.leaveReady();
    this.show({ kind: "starting" });
    try {
      const account = await this.deps.getAccount();
      if (run !== this.run) return;
      this.localAccount = account;
      this.deps.client.setLocalAccount(account);
      if (account.token === "") {
        this.deps.client.setToken(null);
        this.show({ kind: "signedOut", notice: null });
        return;
      }
      this.deps.client.setToken(account.token);
      const [place, cached] = await Promise.all([this.deps.readWindowPlace(), this.deps.readCachedMe()]);
      if (run !== this.run) return;
      if (cached !== null) {
        this.storedMe = JSON.stringify(cached);
        this.enterReady(cached, place);
        void this.checkCachedAccount(this.run);
        return;
      }
      const me = await this.deps.client.me();
      if (run !== this.run) return;
      this.enterReady(me, place);
    } catch (error) {
      if (run === this.run) this.apply(failureOutcome(error));
    }
  }

  // The form's error text, or null once the form has done its job (the shell moved on).
  async submit(mode: AuthMode, fields: AuthFields): Promise<string | null> {
    const invalid = firstFormError(mode, fields);
    if (invalid !== null) return invalid;
    const account = this.localAccount;
    if (account === null || this.current.state.kind !== "signedOut") return stillStartingError;
    const run = this.run;
    const extra = { deviceName: account.deviceName };
    const email = fields.email.trim();
    try {
      const token =
        mode === "signin"
          ? await this.deps.client.login(email, fields.password, extra)
          : await this.deps.client.signup(fields.name.trim(), email, fields.password, extra, referralCode(fields.invite));
      if (run !== this.run) return null;
      if (!(await this.saveToken(token))) return tokenNotSavedError;
      if (run !== this.run) return null;
      this.deps.client.setToken(token);
    } catch (error) {
      return run === this.run ? messageOf(error) : null;
    }
    // The sign-in is saved from here on: what fails now fails as it would at start-up.
    try {
      const [me, place] = await Promise.all([this.deps.client.me(), this.deps.readWindowPlace()]);
      if (run === this.run) this.enterReady(me, place);
    } catch (error) {
      if (run === this.run) this.apply(failureOutcome(error));
    }
    return null;
  }

  signOut = async (): Promise<void> => {
    if (this.current.state.kind !== "ready" || this.signingOut) return;
    this.signingOut = true;
    try {
      await this.deps.client.logout();
    } catch (error) {
      console.error("Velmoranth: sign out request failed", error);
    } finally {
      this.signingOut = false;
    }
    // The request's own 401 may have signed out already; the user still asked for no notice.
    if (this.kind() === "signedOut") this.show({ kind: "signedOut", notice: null });
    else this.signOutLocally(null);
  }

  // The signed-in view's own account refreshes; a failure that ends the session ends it here too.
  refreshAccount = async (): Promise<void> => {
    if (this.kind() !== "ready") return;
    const run = this.run;
    try {
      const me = await this.deps.client.me();
      if (run === this.run) this.replaceMe(me);
    } catch (error) {
      if (run !== this.run) return;
      const outcome = failureOutcome(error);
      if (!endsSession(outcome)) throw error;
      this.run++;
      this.apply(outcome);
    }
  }

  // The program's version, for the update banner ("" before start-up read it).
  appVersion(): string {
    return this.localAccount?.appVersion ?? "";
  }

  onFocus(): Promise<void> {
    return this.checks?.onFocus() ?? Promise.resolve();
  }

  // The page is hidden: nothing pending may be lost.
  flush(): void {
    this.readySession?.flush();
  }

  dispose(): void {
    this.run++;
    this.stopEvents();
    this.leaveReady();
  }

  private kind(): ShellState["kind"] {
    return this.current.state.kind;
  }

  private onAuthEvent(event: AuthEvent): void {
    this.run++;
    this.apply(eventOutcome(event));
  }

  private async checkCachedAccount(run: number): Promise<void> {
    try {
      const me = await this.deps.client.me();
      if (run === this.run) this.replaceMe(me);
    } catch (error) {
      if (run !== this.run) return;
      const outcome = failureOutcome(error);
      if (endsSession(outcome)) {
        this.run++;
        this.apply(outcome);
      } else {
        console.error("Velmoranth: could not check the account", error);
      }
    }
  }

  // A check whose failure signed out or asked for an update has done its job: nothing to log.
  private async backgroundCheck(kind: "me" | "ping"): Promise<void> {
    const run = this.run;
    try {
      if (kind === "ping") {
        await this.deps.client.ping();
        return;
      }
      const me = await this.deps.client.me();
      if (run === this.run) this.replaceMe(me);
    } catch (error) {
      if (run === this.run) throw error;
    }
  }

  private async saveToken(token: string): Promise<boolean> {
    try {
      return (await this.deps.setToken(token)) === true;
    } catch {
      return false;
    }
  }

  private apply(outcome: FailureOutcome): void {
    if (outcome.kind === "signedOut") {
      this.signOutLocally(outcome.notice);
      return;
    }
    this.leaveReady();
    this.show(outcome);
  }

  private signOutLocally(notice: string | null): void {
    this.run++;
    this.leaveReady();
    this.deps.client.setToken(null);
    // Always written: another editor of this computer may have cached the account since.
    this.storedMe = "null";
    this.deps.putCachedMe(null);
    this.show({ kind: "signedOut", notice });
    this.deps.setToken("").then(
      (cleared) => {
        if (cleared !== true) console.error("Velmoranth: could not clear the saved sign-in");
      },
      (error: unknown) => console.error("Velmoranth: could not clear the saved sign-in", error)
    );
  }

  private enterReady(me: AccountRecord, place: WindowPlace | null): void {
    const kept = placeFor(place, me);
    this.readySession = this.deps.openSession(me, kept);
    const clock = this.deps.clock ?? systemClock;
    this.checks = new BackgroundChecks((kind) => this.backgroundCheck(kind), clock, clock.now());
    this.checks.start();
    this.show({ kind: "ready", me, place: kept });
    this.storeMe(me);
  }

  private replaceMe(me: AccountRecord): void {
    const state = this.current.state;
    if (state.kind !== "ready" || JSON.stringify(me) === JSON.stringify(state.me)) return;
    if (me.email !== state.me.email) {
      // Another owner: its own user data and no place of the one before.
      this.readySession?.close();
      this.readySession = this.deps.openSession(me, null);
      this.show({ kind: "ready", me, place: null });
    } else {
      this.show({ kind: "ready", me, place: state.place });
    }
    this.storeMe(me);
  }

  private storeMe(me: AccountRecord | null): void {
    const text = JSON.stringify(me);
    if (text === this.storedMe) return;
    this.storedMe = text;
    this.deps.putCachedMe(me);
  }

  private leaveReady(): void {
    this.checks?.stop();
    this.checks = null;
    const session = this.readySession;
    this.readySession = null;
    session?.close();
  }

  private show(state: ShellState): void {
    this.current = { state, tokenHeld: this.deps.client.hasToken() };
    for (const listener of this.listeners) listener();
  }
}
