// "Codes & invites": redeem a code, or share the invite code.
import { useEffect } from "react";
import Dialog from "../dialogs/Dialog";
import { useServices } from "../ViewContext";
import { codeMaxLength, referralCountsText, referralSentence } from "./codes";
import { CodesController, type CodesState } from "./CodesController";
import { codesDeps } from "./socialDeps";
import { useController } from "./useController";
import "./social.css";

export type CodesTab = "redeem" | "invite";

const tabs: [CodesTab, string][] = [
  ["redeem", "Redeem a code"],
  ["invite", "Invite friends"],
];

function RedeemTab({ controller, state }: { controller: CodesController; state: CodesState }) {
  return (
    <form
      className="codes-redeem"
      onSubmit={(event) => {
        event.preventDefault();
        void controller.redeem();
      }}
    >
      <label className="social-label" htmlFor="code-input">Code</label>
      <div className="social-row">
        <input
          id="code-input"
          className="social-field code-input"
          data-role="code-input"
          value={state.code}
          maxLength={codeMaxLength}
          autoComplete="off"
          autoCapitalize="characters"
          spellCheck={false}
          onChange={(event) => controller.setCode(event.target.value)}
        />
        <button type="submit" className="primary small" data-role="code-redeem" disabled={!controller.canRedeem()} aria-busy={state.redeeming}>
          Redeem
        </button>
      </div>
      {state.applied !== null && <p className="social-success" data-role="code-message" role="status">{state.applied}</p>}
      {state.redeemError !== null && <p className="social-error" data-role="code-error" role="alert">{state.redeemError}</p>}
    </form>
  );
}

function InviteTab({ controller, state }: { controller: CodesController; state: CodesState }) {
  const info = state.referral;
  const sentence = info === null ? "" : referralSentence(info);
  return (
    <div className="codes-invite" aria-busy={state.referralLoading}>
      <p className="social-label">Your invite code</p>
      <div className="social-row">
        <span className={info === null ? "referral-code ghost" : "referral-code"} data-role="referral-code">{info?.code ?? ""}</span>
        <button type="button" className="secondary small" data-role="referral-copy" disabled={info === null || info.code === ""} onClick={() => void controller.copy()}>
          {state.copied ? "Copied" : "Copy"}
        </button>
      </div>
      {sentence !== "" && <p className="referral-sentence">{sentence}</p>}
      {info !== null && <p className="muted referral-counts" data-role="referral-counts">{referralCountsText(info)}</p>}
      {state.inviteError !== null && (
        <p className="social-error" data-role="code-error" role="alert">
          {state.inviteError}
          {info === null && !state.referralLoading && (
            <button type="button" className="link-button" onClick={() => void controller.loadReferral()}>Try again</button>
          )}
        </p>
      )}
    </div>
  );
}

// The dialog's body, apart from the frame and its services (markup tests render it with a controller).
export function CodesTabs({ tab, controller, state, choose }: { tab: CodesTab; controller: CodesController; state: CodesState; choose(tab: CodesTab): void }) {
  return (
    <div className="codes" data-tab={tab}>
      <div className="social-tabs" role="tablist">
        {tabs.map(([id, label]) => (
          <button key={id} type="button" role="tab" className="social-tab" data-role="codes-tab" data-tab={id} aria-selected={tab === id} onClick={() => choose(id)}>
            {label}
          </button>
        ))}
      </div>
      {tab === "redeem" ? <RedeemTab controller={controller} state={state} /> : <InviteTab controller={controller} state={state} />}
    </div>
  );
}

export default function CodesDialog({ tab, onClose }: { tab: CodesTab; onClose(): void }) {
  const { store, refreshAccount } = useServices();
  const [controller, state] = useController(() => new CodesController(codesDeps(refreshAccount)));
  useEffect(() => {
    if (tab === "invite") void controller.loadReferral();
  }, [tab, controller]);
  return (
    <Dialog name="codes" title="Codes & invites" onClose={onClose}>
      <CodesTabs tab={tab} controller={controller} state={state} choose={(next) => store.dispatch({ type: "dialog", dialog: { kind: "codes", tab: next } })} />
    </Dialog>
  );
}
