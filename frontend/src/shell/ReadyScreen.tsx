import { useState } from "react";
import type { AccountRecord } from "../types";
import { planLine } from "./planLine";

// Stands in for the signed-in view: who is signed in, on which plan, and the way out.
export default function ReadyScreen({ me, signOut }: { me: AccountRecord; signOut(): Promise<void> }) {
  const [busy, setBusy] = useState(false);
  return (
    <main className="shell ready" data-shell="ready">
      <header className="account-bar">
        <div className="account">
          <p className="account-name" data-role="account-name">
            {me.name}
          </p>
          <p className="plan-line" data-role="plan-line">
            {planLine(me.plan)}
          </p>
        </div>
        <button
          className="secondary"
          type="button"
          data-role="sign-out"
          disabled={busy}
          onClick={() => {
            setBusy(true);
            void signOut().finally(() => setBusy(false));
          }}
        >
          Sign out
        </button>
      </header>
    </main>
  );
}
